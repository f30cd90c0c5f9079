/*
 * Turns parsed widget content into plain JSON, and makes one timed run of a widget's script that
 * returns when the run is over. A caller runs the folder with timedRun, parses the text that comes
 * back, and hands the two parts of that parse to describe and describeLive. Optional fields come
 * out as null rather than being dropped, so the keys of an object depend on its kind and not on
 * what the script filled in. No state is kept between calls.
 */
#include "CLI/WidgetCommands.h"

#include "Support/Status.h"

#include <QFileInfo>
#include <QJsonArray>

namespace BraskCLI {

namespace {

// A missing value keeps its key in the object as an explicit null. A text that is present but
// empty stays an empty string, so a reader can tell the two apart.
QJsonValue textOrNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null); }
QJsonValue textOrNull(const std::optional<double>& number) { return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null); }
QJsonValue textOrNull(const std::optional<Status>& status)
{
    return status ? QJsonValue(StatusTone::raw(*status)) : QJsonValue(QJsonValue::Null);
}

// Gives the number of points and labels, not the data itself: 24 values without labels come out as
// points 24 and labels null.
QJsonObject chart(const WidgetContent::ChartSpec& c)
{
    return {{"type", "chart"},
            {"style", WidgetContent::ChartSpec::rawStyle(c.style)},
            {"label", textOrNull(c.label)},
            {"value", textOrNull(c.value)},
            {"points", c.values.size()},
            {"labels", c.labels ? QJsonValue(c.labels->size()) : QJsonValue(QJsonValue::Null)},
            {"unit", textOrNull(c.unit)},
            {"min", textOrNull(c.min)},
            {"max", textOrNull(c.max)},
            {"status", textOrNull(c.status)}};
}

} // namespace

QJsonObject describe(const WidgetContent& c)
{
    // Shared by the stats, list and stack cases; with no entries they return an empty array, not
    // null.
    QJsonArray items;
    switch (c.kind) {
    case WidgetContent::Kind::text: return {{"type", "text"}, {"text", c.text}};
    case WidgetContent::Kind::stat:
        return {{"type", "stat"}, {"value", c.text}, {"label", textOrNull(c.label)}, {"status", textOrNull(c.status)}};
    case WidgetContent::Kind::progress:
        return {{"type", "progress"}, {"label", textOrNull(c.label)}, {"value", c.value}, {"max", c.max}, {"status", textOrNull(c.status)}};
    case WidgetContent::Kind::stats:
        for (const auto& tile : c.tiles)
            items.append(QJsonObject{{"label", tile.label}, {"value", tile.value}, {"status", textOrNull(tile.status)}});
        return {{"type", "stats"}, {"items", items}};
    case WidgetContent::Kind::list:
        for (const auto& row : c.rows)
            items.append(QJsonObject{{"title", row.title},
                                     {"subtitle", textOrNull(row.subtitle)},
                                     {"trailing", textOrNull(row.trailing)},
                                     {"status", textOrNull(row.status)},
                                     {"url", row.url ? QJsonValue(row.url->toString()) : QJsonValue(QJsonValue::Null)}});
        return {{"type", "list"}, {"items", items}};
    case WidgetContent::Kind::chart: return chart(c.chart);
    case WidgetContent::Kind::stack:
        for (const auto& item : c.items)
            items.append(describe(item));
        return {{"type", "stack"}, {"direction", c.horizontal ? "horizontal" : "vertical"}, {"items", items}};
    case WidgetContent::Kind::error: return {{"type", "error"}, {"message", c.text}};
    // Leaves the switch for the return below, which also answers for a kind outside the listed
    // ones.
    case WidgetContent::Kind::empty: break;
    }
    return {{"type", "empty"}};
}

QJsonObject describeLive(const WidgetLive& live)
{
    return {{"left", live.icon}, {"right", live.text}, {"status", textOrNull(live.status)}};
}

CommandRunner::Timed timedRun(const QString& dir, const WidgetManifest& manifest, double timeout,
                              const QMap<QString, QString>& extraEnv)
{
    CommandRunner::Request request;
    request.dir = dir;
    request.entry = manifest.entry;
    request.timeout = timeout;
    request.widgetId = QFileInfo(dir).fileName(); // the same state folder as the notch's runs
    request.secrets = manifest.secrets.value_or(QStringList());
    // Empty for a plain refresh; an action run puts BRASK_ACTION, and BRASK_ITEM if given, in
    // here.
    request.env = extraEnv;
    return CommandRunner::runAndWait(request);
}

} // namespace BraskCLI
