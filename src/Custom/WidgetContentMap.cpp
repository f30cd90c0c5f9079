#include "Custom/WidgetContentMap.h"

namespace WidgetContentMap {

namespace {

template <typename T>
void put(QVariantMap& map, const char* key, const std::optional<T>& value)
{
    if (value)
        map.insert(QLatin1String(key), QVariant::fromValue(*value));
}

void putStatus(QVariantMap& map, const std::optional<Status>& status)
{
    if (status)
        map.insert(QStringLiteral("status"), StatusTone::raw(*status));
}

QString typeName(WidgetContent::Kind kind)
{
    switch (kind) {
    case WidgetContent::Kind::text: return QStringLiteral("text");
    case WidgetContent::Kind::stat: return QStringLiteral("stat");
    case WidgetContent::Kind::progress: return QStringLiteral("progress");
    case WidgetContent::Kind::stats: return QStringLiteral("stats");
    case WidgetContent::Kind::list: return QStringLiteral("list");
    case WidgetContent::Kind::chart: return QStringLiteral("chart");
    case WidgetContent::Kind::stack: return QStringLiteral("stack");
    case WidgetContent::Kind::error: return QStringLiteral("error");
    case WidgetContent::Kind::empty: break;
    }
    return QStringLiteral("empty");
}

QVariantMap row(const WidgetRow& row)
{
    QVariantMap map{{QStringLiteral("id"), row.id.toString(QUuid::WithoutBraces)}, {QStringLiteral("title"), row.title}};
    put(map, "key", row.key);
    put(map, "subtitle", row.subtitle);
    put(map, "trailing", row.trailing);
    putStatus(map, row.status);
    if (row.url)
        map.insert(QStringLiteral("url"), row.url->toString());
    map.insert(QStringLiteral("actions"), actions(row.actions));
    return map;
}

void chart(QVariantMap& map, const WidgetContent::ChartSpec& spec)
{
    QVariantList values;
    for (double v : spec.values)
        values << v;
    map.insert(QStringLiteral("values"), values);
    if (spec.labels)
        map.insert(QStringLiteral("labels"), *spec.labels);
    put(map, "label", spec.label);
    put(map, "value", spec.value);
    put(map, "unit", spec.unit);
    map.insert(QStringLiteral("style"), WidgetContent::ChartSpec::rawStyle(spec.style));
    put(map, "min", spec.min);
    put(map, "max", spec.max);
    putStatus(map, spec.status);
}

} // namespace

QVariantMap content(const WidgetContent& c)
{
    QVariantMap map{{QStringLiteral("type"), typeName(c.kind)}};
    QVariantList items;
    switch (c.kind) {
    case WidgetContent::Kind::text:
    case WidgetContent::Kind::error: map.insert(QStringLiteral("text"), c.text); break;
    case WidgetContent::Kind::stat:
        map.insert(QStringLiteral("value"), c.text);
        put(map, "label", c.label);
        putStatus(map, c.status);
        break;
    case WidgetContent::Kind::progress:
        map.insert(QStringLiteral("value"), c.value);
        map.insert(QStringLiteral("max"), c.max);
        put(map, "label", c.label);
        putStatus(map, c.status);
        break;
    case WidgetContent::Kind::stats:
        for (const auto& tile : c.tiles) {
            QVariantMap t{{QStringLiteral("label"), tile.label}, {QStringLiteral("value"), tile.value}};
            putStatus(t, tile.status);
            items << t;
        }
        map.insert(QStringLiteral("items"), items);
        break;
    case WidgetContent::Kind::list:
        for (const auto& r : c.rows)
            items << row(r);
        map.insert(QStringLiteral("items"), items);
        break;
    case WidgetContent::Kind::chart: chart(map, c.chart); break;
    case WidgetContent::Kind::stack:
        for (const auto& item : c.items)
            items << content(item);
        map.insert(QStringLiteral("items"), items);
        map.insert(QStringLiteral("horizontal"), c.horizontal);
        break;
    case WidgetContent::Kind::empty: break;
    }
    return map;
}

QVariantMap live(const WidgetLive& live)
{
    QVariantMap map{{QStringLiteral("icon"), live.icon}, {QStringLiteral("text"), live.text}};
    putStatus(map, live.status);
    return map;
}

QVariantList actions(const QList<WidgetAction>& actions)
{
    QVariantList list;
    for (const auto& a : actions) {
        QVariantMap map{{QStringLiteral("id"), a.id}, {QStringLiteral("title"), a.title}, {QStringLiteral("destructive"), a.destructive}};
        put(map, "icon", a.icon);
        put(map, "confirm", a.confirm);
        list << map;
    }
    return list;
}

} // namespace WidgetContentMap
