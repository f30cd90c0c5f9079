#include "CLI/WidgetCommands.h"

#include "Support/Status.h"

#include <QFileInfo>
#include <QJsonArray>

namespace BraskCLI {

namespace {

QJsonValue orNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null); }
QJsonValue orNull(const std::optional<double>& number) { return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null); }
QJsonValue orNull(const std::optional<Status>& status)
{
    return status ? QJsonValue(StatusTone::raw(*status)) : QJsonValue(QJsonValue::Null);
}

QJsonObject chart(const WidgetContent::ChartSpec& c)
{
    return {{"type", "chart"},
            {"style", WidgetContent::ChartSpec::rawStyle(c.style)},
            {"label", orNull(c.label)},
            {"value", orNull(c.value)},
            {"points", c.values.size()},
            {"labels", c.labels ? QJsonValue(c.labels->size()) : QJsonValue(QJsonValue::Null)},
            {"unit", orNull(c.unit)},
            {"min", orNull(c.min)},
            {"max", orNull(c.max)},
            {"status", orNull(c.status)}};
}

} // namespace

QJsonObject describe(const WidgetContent& c)
{
    QJsonArray items;
    switch (c.kind) {
    case WidgetContent::Kind::text: return {{"type", "text"}, {"text", c.text}};
    case WidgetContent::Kind::stat:
        return {{"type", "stat"}, {"value", c.text}, {"label", orNull(c.label)}, {"status", orNull(c.status)}};
    case WidgetContent::Kind::progress:
        return {{"type", "progress"}, {"label", orNull(c.label)}, {"value", c.value}, {"max", c.max}, {"status", orNull(c.status)}};
    case WidgetContent::Kind::stats:
        for (const auto& tile : c.tiles)
            items.append(QJsonObject{{"label", tile.label}, {"value", tile.value}, {"status", orNull(tile.status)}});
        return {{"type", "stats"}, {"items", items}};
    case WidgetContent::Kind::list:
        for (const auto& row : c.rows)
            items.append(QJsonObject{{"title", row.title},
                                     {"subtitle", orNull(row.subtitle)},
                                     {"trailing", orNull(row.trailing)},
                                     {"status", orNull(row.status)},
                                     {"url", row.url ? QJsonValue(row.url->toString()) : QJsonValue(QJsonValue::Null)}});
        return {{"type", "list"}, {"items", items}};
    case WidgetContent::Kind::chart: return chart(c.chart);
    case WidgetContent::Kind::stack:
        for (const auto& item : c.items)
            items.append(describe(item));
        return {{"type", "stack"}, {"direction", c.horizontal ? "horizontal" : "vertical"}, {"items", items}};
    case WidgetContent::Kind::error: return {{"type", "error"}, {"message", c.text}};
    case WidgetContent::Kind::empty: break;
    }
    return {{"type", "empty"}};
}

QJsonObject describeLive(const WidgetLive& live)
{
    return {{"left", live.icon}, {"right", live.text}, {"status", orNull(live.status)}};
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
    request.env = extraEnv;
    return CommandRunner::runAndWait(request);
}

} // namespace BraskCLI
