// The desktop side of LaterStore: opening and copying items. Kept apart so that the command-line
// tool, which only adds and lists, never links the graphics libraries.
#include "Widgets/LaterStore.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

void LaterStore::open(const LaterItem& item) const
{
    if (!item.url)
        return;
    const QUrl url(*item.url);
    // Only web and mail links are handed to the desktop; a stored "file:" or custom-scheme url
    // from the shared file is not run.
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
    if (url.isValid() && schemes.contains(url.scheme()))
        QDesktopServices::openUrl(url);
}

void LaterStore::copy(const LaterItem& item) const
{
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(item.url.value_or(item.text.value_or(item.title)));
}
