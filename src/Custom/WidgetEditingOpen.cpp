#include "Custom/WidgetEditing.h"

#include "Custom/CustomWidget.h"
#include "Platform/Apps/DesktopApps.h"

#include <QDir>
#include <QFileInfo>

// Apart from the rest of WidgetEditing: only the application opens editors, so `brask rm`
// never links the desktop-application lookup.
namespace WidgetEditing {

const QStringList& editors()
{
    static const QStringList ids = {
        QStringLiteral("cursor.desktop"),
        QStringLiteral("code.desktop"),
        QStringLiteral("dev.zed.Zed.desktop"),
        QStringLiteral("sublime_text.desktop"),
        QStringLiteral("windsurf.desktop"),
    };
    return ids;
}

void openInEditor(const CustomWidget& widget)
{
    for (const QString& id : editors()) {
        if (DesktopApps::isInstalled(id)) {
            DesktopApps::open(id, {widget.dir()});
            return;
        }
    }
    // The entry must stay inside the widget folder, as the manifest reader also demands.
    const QString folder = QFileInfo(widget.dir()).canonicalFilePath();
    const QString entry = QFileInfo(QDir(widget.dir()).filePath(widget.manifest().entry)).canonicalFilePath();
    if (folder.isEmpty() || !entry.startsWith(folder + QLatin1Char('/')))
        return;
    const QString editor = DesktopApps::defaultFor(QStringLiteral("text/plain"));
    if (!editor.isEmpty())
        DesktopApps::open(editor, {entry});
}

} // namespace WidgetEditing
