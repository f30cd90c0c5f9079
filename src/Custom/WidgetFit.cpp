/*
 * Shortens the texts and lists of a widget's output to the limits in the header before they are
 * laid out. content, live and actions each work on a copy and return it, and their texts go
 * through cut, directly or by way of cutOptional and cutLines. A stack is handled by recursion, so
 * nested items get the same limits as a top-level one.
 */
#include "Custom/WidgetFit.h"

#include <QTextBoundaryFinder>

namespace WidgetFit {

namespace {

const QChar ellipsis(0x2026);

// Characters rarely take more than a few UTF-16 units; a head of this many units per character
// holds `limit` of them in any ordinary text. Text of long chains of combining marks is cut a
// little shorter, never longer.
constexpr qsizetype unitsPerCharacter = 8;

// An absent text stays absent, so hasLabel and hasValue answer as they did before the cut.
std::optional<QString> cutOptional(const std::optional<QString>& text, int limit)
{
    return text ? std::optional(cut(*text, limit)) : std::nullopt;
}

WidgetRow row(WidgetRow row)
{
    row.title = cut(row.title, lineLimit);
    row.subtitle = cutOptional(row.subtitle, lineLimit);
    row.trailing = cutOptional(row.trailing, lineLimit);
    row.actions = actions(row.actions);
    return row;
}

WidgetContent::ChartSpec chart(WidgetContent::ChartSpec spec)
{
    spec.label = cutOptional(spec.label, lineLimit);
    spec.value = cutOptional(spec.value, lineLimit);
    spec.unit = cutOptional(spec.unit, lineLimit);
    if (spec.labels)
        for (QString& label : *spec.labels)
            label = cut(label, lineLimit);
    return spec;
}

} // namespace

// Steps over grapheme boundaries, so an emoji or an accented letter is never split. With a limit
// of 400 the head is 3200 units. A text of 300 two-unit emoji passes the first test with 600
// units, but the finder reaches its end within the limit and it comes back unchanged. A single
// character longer than the head leaves `end` at 0 and gives just "…".
QString cut(const QString& text, int limit)
{
    if (text.size() <= limit) // every character takes at least one unit
        return text;
    const QString head = text.left(qsizetype(limit) * unitsPerCharacter);
    const bool whole = head.size() == text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    qsizetype end = 0;
    for (int i = 0; i < limit; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The end of a head is no boundary of the text: a character may go on past it.
        if (next < 0 || (next == head.size() && !whole))
            break;
        end = next;
    }
    if (end == text.size())
        return text;
    return text.left(end) + ellipsis;
}

QString cutLines(const QString& text, int lines, int limit)
{
    qsizetype lineEnd = -1;
    // Looks for the line break that ends the last allowed line. With 2 lines, "a\nb\nc" has its
    // second break at index 3, so the head is "a\nb" and the result "a\nb\n…". Fewer breaks than
    // `lines` leave lineEnd at -1, and the character limit alone applies.
    for (int i = 0; i < lines; ++i) {
        lineEnd = text.indexOf(QLatin1Char('\n'), lineEnd + 1);
        if (lineEnd < 0)
            break;
    }
    if (lineEnd < 0)
        return cut(text, limit);
    const QString head = text.left(lineEnd);
    const QString shown = cut(head, limit);
    return shown.size() == head.size() ? head + QLatin1Char('\n') + ellipsis : shown;
}

WidgetContent content(const WidgetContent& content)
{
    WidgetContent fitted = content;
    switch (content.kind) {
    case WidgetContent::Kind::text:
        fitted.text = cutLines(content.text, textLines, textLimit);
        break;
    case WidgetContent::Kind::error:
        fitted.text = cut(content.text, messageLimit);
        break;
    case WidgetContent::Kind::stat:
        fitted.text = cut(content.text, fitLimit);
        break;
    default:
        fitted.text = cut(content.text, lineLimit);
        break;
    }
    fitted.label = cutOptional(content.label, lineLimit);
    // The size test matters: resize would pad a shorter list with empty tiles. Dropping the
    // surplus first also spares cutting texts nobody sees.
    if (fitted.tiles.size() > tileLimit)
        fitted.tiles.resize(tileLimit);
    for (WidgetContent::KV& tile : fitted.tiles) {
        tile.label = cut(tile.label, lineLimit);
        tile.value = cut(tile.value, fitLimit);
    }
    if (fitted.rows.size() > rowLimit)
        fitted.rows.resize(rowLimit);
    for (WidgetRow& r : fitted.rows)
        r = row(r);
    fitted.chart = chart(content.chart);
    // Qualified because the parameter `content` hides the function of the same name.
    for (WidgetContent& item : fitted.items)
        item = WidgetFit::content(item);
    return fitted;
}

WidgetLive live(const WidgetLive& live)
{
    WidgetLive fitted = live;
    fitted.icon = cut(live.icon, lineLimit);
    fitted.text = cut(live.text, lineLimit);
    return fitted;
}

QList<WidgetAction> actions(const QList<WidgetAction>& actions)
{
    QList<WidgetAction> fitted = actions;
    for (WidgetAction& action : fitted) {
        action.title = cut(action.title, lineLimit);
        action.icon = cutOptional(action.icon, lineLimit);
        action.confirm = cutOptional(action.confirm, lineLimit);
    }
    return fitted;
}

} // namespace WidgetFit
