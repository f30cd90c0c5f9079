/*
 * Builds the short texts and the tile colours of saved items, plus the sentences for an empty
 * list, a save and a browser capture. Each function works from its arguments alone and keeps no
 * state between calls, so the same item or host gives the same result every time.
 */
#include "Widgets/LaterText.h"

#include "Support/Fmt.h"
#include "Support/Graphemes.h"

namespace LaterText {

namespace {

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029); }

} // namespace

int colorSlot(const QString& host)
{
    unsigned h = 0;
    // The remainder at each step keeps h below 65536, so the multiplication can't overflow. For
    // "a.b": 97, then 3053, then 94741 which wraps to 29205, so slot 5, indigo.
    for (const char32_t scalar : host.toUcs4())
        h = (h * 31 + scalar) % 65536;
    return int(h % 10);
}

QColor color(const QString& host)
{
    // Must keep ten entries to match the remainder in colorSlot; reordering them recolours
    // existing tiles.
    static const QColor palette[] = {
        QColor(0x0A, 0x84, 0xFF), // blue
        QColor(0xBF, 0x5A, 0xF2), // purple
        QColor(0xFF, 0x37, 0x5F), // pink
        QColor(0xFF, 0x9F, 0x0A), // orange
        QColor(0x40, 0xC8, 0xE0), // teal
        QColor(0x5E, 0x5C, 0xE6), // indigo
        QColor(0x30, 0xD1, 0x58), // green
        QColor(0xFF, 0x45, 0x3A), // red
        QColor(0x66, 0xD4, 0xCF), // mint
        QColor(0x64, 0xD2, 0xFF), // cyan
    };
    return palette[colorSlot(host)];
}

QString letter(const LaterItem& item)
{
    QString host = item.host().value_or(QStringLiteral("?"));
    host.remove(QStringLiteral("www."));
    return Fmt::prefix(host, 1).toUpper();
}

QString lead(const LaterItem& item)
{
    if (const auto host = item.host())
        return *host;
    if (!item.text)
        return QStringLiteral("Note");
    const QString stripped = LaterStore::stripTags(*item.text);
    if (stripped == item.title)
        return QStringLiteral("Note");
    // Skips as much text as the title has graphemes: "Buy milk and eggs" under the title "Buy
    // milk" leaves "and eggs".
    QString rest = stripped.mid(Fmt::prefix(stripped, int(Graphemes::count(item.title))).size()).trimmed();
    // Done before the loop, so that a Windows line end becomes one space and not two.
    rest.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& c : rest)
        if (isLineBreak(c))
            c = u' ';
    return rest;
}

QString noMatch(const QString& draft)
{
    if (draft.isEmpty())
        return QStringLiteral("Nothing here.");
    return QStringLiteral("No matches. Press \u21B5 to save \u201C%1\u201D.").arg(Fmt::prefix(draft, 40));
}

QString saved(const LaterItem& item)
{
    return item.kind == LaterItem::Kind::Link ? QStringLiteral("Saved link") : QStringLiteral("Saved");
}

QString captured(const LaterStore::Capture& capture)
{
    if (!capture.error.isEmpty())
        return capture.error;
    // The browser's name goes in last, so a percent sign in it can't be taken for a later
    // placeholder. A count of 1 gives "tab"; 0 and 3 give "tabs".
    return QStringLiteral("Saved %1 tab%2 from %3")
        .arg(capture.count)
        .arg(capture.count == 1 ? QString() : QStringLiteral("s"))
        .arg(capture.browser);
}

} // namespace LaterText
