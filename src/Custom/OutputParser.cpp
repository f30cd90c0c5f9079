/*
 * Turns what a widget's script printed into content to draw. parse trims the output and tries it
 * as a JSON object; json then picks a view builder by the "type" field, and stacks call json again
 * for their items. Output that isn't a JSON object goes to plain, which chooses between a big
 * number, a grid and text. Wrong or missing fields fall back to defaults, while an unknown type or
 * too deep a stack becomes error content, so the caller gets something to show in either case.
 */
#include "Custom/OutputParser.h"

#include "Support/Graphemes.h"
#include "Custom/JsonRead.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace OutputParser {

namespace {

using JsonRead::number;
using JsonRead::objects;
using JsonRead::stringOnly;
using JsonRead::textLike;

// Deeper stacks than anyone draws are cut off, so hostile output can't exhaust the stack.
constexpr int MaxDepth = 16;

std::optional<Status> statusOf(const QJsonObject& object)
{
    return StatusTone::fromLoose(stringOnly(object.value(QStringLiteral("status"))));
}

// A missing key gives an undefined value, which the JsonRead functions report as absent.
QJsonValue key(const QJsonObject& object, const char* name) { return object.value(QLatin1String(name)); }

// Expects text that is already trimmed, since the first character decides whether parsing is
// tried. Broken JSON gives nullopt like any other text, so parse shows it as plain output.
std::optional<QJsonObject> jsonObject(const QString& trimmed)
{
    if (!trimmed.startsWith(QLatin1Char('{')))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

WidgetContent plain(const QString& trimmed)
{
    static const QRegularExpression lineEnds(QStringLiteral("[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    QStringList lines;
    for (const QString& piece : trimmed.split(lineEnds)) {
        const QString line = trimBlanks(piece);
        if (!line.isEmpty())
            lines << line;
    }
    // A single line becomes the big number even when it has a colon.
    if (lines.size() == 1)
        return WidgetContent::makeStat(lines.first(), std::nullopt, std::nullopt);

    QList<WidgetContent::KV> tiles;
    for (const QString& line : lines) {
        // Only the first colon separates, so "Time: 12:30" gives the label "Time" and the value
        // "12:30".
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString label = colon < 0 ? QString() : trimBlanks(line.left(colon));
        const qsizetype length = Graphemes::count(label);
        // One line without a label of 1 to 40 characters turns the whole output into text,
        // dropping the tiles made so far.
        if (colon < 0 || length < 1 || length > 40)
            return WidgetContent::makeText(trimmed);
        tiles << WidgetContent::KV{label, trimBlanks(line.mid(colon + 1)), std::nullopt};
    }
    return WidgetContent::makeStats(tiles);
}

WidgetContent statView(const QJsonObject& object)
{
    return WidgetContent::makeStat(textLike(key(object, "value")).value_or(QStringLiteral("–")),
                                   stringOnly(key(object, "label")), statusOf(object));
}

WidgetContent progressView(const QJsonObject& object)
{
    double max = number(key(object, "max")).value_or(100);
    // A zero or negative maximum is treated like a missing one.
    if (!(max > 0))
        max = 100;
    return WidgetContent::makeProgress(stringOnly(key(object, "label")), number(key(object, "value")).value_or(0), max,
                                       statusOf(object));
}

WidgetContent statsView(const QJsonObject& object)
{
    QList<WidgetContent::KV> tiles;
    for (const QJsonObject& item : objects(key(object, "items"))) {
        tiles << WidgetContent::KV{textLike(key(item, "label")).value_or(QString()),
                                   textLike(key(item, "value")).value_or(QString()), statusOf(item)};
    }
    return WidgetContent::makeStats(tiles);
}

WidgetContent listView(const QJsonObject& object)
{
    QList<WidgetRow> rows;
    for (const QJsonObject& item : objects(key(object, "items"))) {
        WidgetRow row;
        row.key = textLike(key(item, "id"));
        row.title = textLike(key(item, "title")).value_or(QString());
        row.subtitle = textLike(key(item, "subtitle"));
        row.trailing = textLike(key(item, "trailing"));
        row.status = statusOf(item);
        if (const auto url = textLike(key(item, "url")))
            row.url = rowUrl(*url);
        row.actions = WidgetAction::parse(key(item, "actions"));
        rows << row;
    }
    return WidgetContent::makeList(rows);
}

WidgetContent chartView(const QJsonObject& object)
{
    WidgetContent::ChartSpec chart;
    // Entries that aren't numbers are left out, booleans included; a value that isn't an array
    // leaves the chart without points.
    for (const QJsonValue& element : key(object, "values").toArray()) {
        if (element.isDouble())
            chart.values << element.toDouble();
    }
    const QJsonValue labels = key(object, "labels");
    if (labels.isArray()) {
        QStringList texts;
        // An unusable label becomes an empty string rather than being dropped, so that the labels
        // after it keep their positions.
        for (const QJsonValue& element : labels.toArray())
            texts << (element.isString() || element.isDouble() ? textLike(element).value_or(QString()) : QString());
        chart.labels = texts;
    }
    chart.label = textLike(key(object, "label"));
    chart.value = textLike(key(object, "value"));
    chart.unit = textLike(key(object, "unit"));
    if (const auto style = stringOnly(key(object, "style")))
        chart.style = WidgetContent::ChartSpec::styleFromRaw(style->toLower()).value_or(chart.style);
    chart.min = number(key(object, "min"));
    chart.max = number(key(object, "max"));
    chart.status = statusOf(object);
    return WidgetContent::makeChart(chart);
}

WidgetContent stackView(const QJsonObject& object, int depth)
{
    // stackView and json call each other, with depth one higher at each level. At the limit this
    // stack becomes an error message, and the content around it is still built.
    if (depth >= MaxDepth)
        return WidgetContent::makeError(QStringLiteral("Stacks are nested too deeply."));
    std::vector<WidgetContent> items;
    for (const QJsonObject& item : objects(key(object, "items"))) {
        // Checked before json is called, so surplus items are dropped without being parsed.
        if (int(items.size()) == MaxStackItems)
            break;
        items.push_back(json(item, depth + 1));
    }
    const bool horizontal = stringOnly(key(object, "direction")).value_or(QString()).toLower() == QLatin1String("horizontal");
    return WidgetContent::makeStack(std::move(items), horizontal);
}

} // namespace

// Lets through only http, https and mailto. Text without a scheme, such as "example.com", gives
// nullopt, and listView then leaves the row without a link.
std::optional<QUrl> rowUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
        return std::nullopt;
    return url;
}

// The type is compared in lower case, so "Stat" works like "stat". A missing type, or one that
// isn't a string, reads as empty and ends in the error at the bottom.
WidgetContent json(const QJsonObject& object, int depth)
{
    const QString type = stringOnly(key(object, "type")).value_or(QString()).toLower();
    if (type == QLatin1String("stat"))
        return statView(object);
    if (type == QLatin1String("progress") || type == QLatin1String("gauge"))
        return progressView(object);
    if (type == QLatin1String("stats"))
        return statsView(object);
    if (type == QLatin1String("list"))
        return listView(object);
    if (type == QLatin1String("text") || type == QLatin1String("markdown"))
        return WidgetContent::makeText(textLike(key(object, "text")).value_or(QString()));
    if (type == QLatin1String("chart"))
        return chartView(object);
    if (type == QLatin1String("stack"))
        return stackView(object, depth);
    return WidgetContent::makeError(
        QStringLiteral("Unknown type \"%1\". Use stat, progress, stats, list, chart, stack or text.").arg(type));
}

std::optional<WidgetLive> live(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // Goes by presence, not content: an empty "right" is taken as it is and "text" isn't tried, so
    // there is no live activity.
    auto firstPresent = [&](const char* a, const char* b) {
        if (const auto first = textLike(key(object, a)))
            return first;
        return textLike(key(object, b));
    };
    const QString text = firstPresent("right", "text").value_or(QString());
    if (text.isEmpty())
        return std::nullopt;
    return WidgetLive{firstPresent("left", "icon").value_or(QStringLiteral("circle.fill")), text, statusOf(object)};
}

std::pair<WidgetContent, std::optional<WidgetLive>> parse(const QString& output)
{
    const QString trimmed = output.trimmed();
    if (trimmed.isEmpty())
        return {WidgetContent::makeText(QStringLiteral("(no output)")), std::nullopt};
    // The live activity is read from the root object only; one inside a stack item is ignored.
    if (const auto object = jsonObject(trimmed))
        return {json(*object), live(object->value(QStringLiteral("liveActivity")))};
    return {plain(trimmed), std::nullopt};
}

// Parses the output again on its own, independently of parse(), and keeps at most the first
// MaxRootActions. Plain text has no actions.
QList<WidgetAction> rootActions(const QString& output)
{
    const auto object = jsonObject(output.trimmed());
    if (!object)
        return {};
    return WidgetAction::parse(object->value(QStringLiteral("actions"))).mid(0, MaxRootActions);
}

} // namespace OutputParser
