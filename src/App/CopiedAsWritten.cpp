#include "App/CopiedAsWritten.h"

#include "Support/VisibleText.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// A text control's selection and the text its copy carries differ in how they write line and
// paragraph breaks and no-break spaces: both compare as the copy writes them.
QString asCopied(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text;
}

bool selectedIn(const QQuickItem* item, const QString& copied)
{
    if (!item->isVisible())
        return false;
    const QVariant readOnly = item->property("readOnly");
    if (readOnly.isValid() && readOnly.toBool()) {
        const QString selected = item->property("selectedText").toString();
        if (!selected.isEmpty() && asCopied(selected) == copied)
            return true;
    }
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), [&](const QQuickItem* child) { return selectedIn(child, copied); });
}

// Whether a read-only text control of ours has that text selected: the copy came from there.
bool fromShownSelection(const QString& text)
{
    const QString copied = asCopied(text);
    const QList<QWindow*> windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [&](QWindow* window) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        return quick && quick->isVisible() && selectedIn(quick->contentItem(), copied);
    });
}

} // namespace

CopiedAsWritten::CopiedAsWritten(QObject* parent)
    : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &CopiedAsWritten::mend);
}

QString CopiedAsWritten::withoutOrdering(const QString& text)
{
    QString out = text;
    out.removeIf([](QChar c) { return VisibleText::isOrdering(c.unicode()); });
    return out;
}

void CopiedAsWritten::mend(QClipboard::Mode mode)
{
    QClipboard* board = QGuiApplication::clipboard();
    const bool ours = (mode == QClipboard::Clipboard && board->ownsClipboard()) || (mode == QClipboard::Selection && board->ownsSelection());
    if (!ours)
        return;
    const QString text = board->text(mode);
    const QString plain = withoutOrdering(text);
    // The replacement comes back here as a change of ours too, and has nothing left to take out.
    if (plain.size() == text.size() || !fromShownSelection(text))
        return;
    board->setText(plain, mode);
}
