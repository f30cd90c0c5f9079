/*
 * Builds WidgetContent values, one factory per kind of output, and converts chart styles to and
 * from their words. Each factory starts from a default value and sets its kind along with the
 * fields that kind uses, so the rest keep the defaults of the struct. Nothing is checked or cut
 * here: numbers and texts are stored as given, and WidgetFit and WidgetFormat deal with long texts
 * and odd ranges.
 */
#include "Custom/WidgetContent.h"

// Exact, case-sensitive match. An unknown word gives no value instead of `line`, so the caller can
// tell a wrong style from a chosen one.
std::optional<WidgetContent::ChartSpec::Style> WidgetContent::ChartSpec::styleFromRaw(const QString& raw)
{
    if (raw == QLatin1String("line"))
        return Style::line;
    if (raw == QLatin1String("area"))
        return Style::area;
    if (raw == QLatin1String("bar"))
        return Style::bar;
    return std::nullopt;
}

// Inverse of styleFromRaw: the two lists of words have to stay in step.
QString WidgetContent::ChartSpec::rawStyle(Style style)
{
    switch (style) {
    case Style::area: return QStringLiteral("area");
    case Style::bar: return QStringLiteral("bar");
    case Style::line: break;
    }
    return QStringLiteral("line");
}

WidgetContent WidgetContent::makeText(const QString& text)
{
    WidgetContent c;
    c.kind = Kind::text;
    c.text = text;
    return c;
}

// The value is kept in `text`, the field that text and error messages use as well.
WidgetContent WidgetContent::makeStat(const QString& value, std::optional<QString> label, std::optional<Status> status)
{
    WidgetContent c;
    c.kind = Kind::stat;
    c.text = value;
    c.label = std::move(label);
    c.status = status;
    return c;
}

WidgetContent WidgetContent::makeProgress(std::optional<QString> label, double value, double max,
                                          std::optional<Status> status)
{
    WidgetContent c;
    c.kind = Kind::progress;
    c.label = std::move(label);
    c.value = value;
    c.max = max;
    c.status = status;
    return c;
}

WidgetContent WidgetContent::makeStats(QList<KV> tiles)
{
    WidgetContent c;
    c.kind = Kind::stats;
    c.tiles = std::move(tiles);
    return c;
}

WidgetContent WidgetContent::makeList(QList<WidgetRow> rows)
{
    WidgetContent c;
    c.kind = Kind::list;
    c.rows = std::move(rows);
    return c;
}

WidgetContent WidgetContent::makeChart(ChartSpec chart)
{
    WidgetContent c;
    c.kind = Kind::chart;
    c.chart = std::move(chart);
    return c;
}

WidgetContent WidgetContent::makeStack(std::vector<WidgetContent> items, bool horizontal)
{
    WidgetContent c;
    c.kind = Kind::stack;
    c.items = std::move(items);
    c.horizontal = horizontal;
    return c;
}

WidgetContent WidgetContent::makeError(const QString& message)
{
    WidgetContent c;
    c.kind = Kind::error;
    c.text = message;
    return c;
}
