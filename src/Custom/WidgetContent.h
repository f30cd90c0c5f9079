#pragma once

#include "Custom/WidgetRow.h"
#include "Support/Status.h"
#include "Support/VisibleText.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The kinds of widget output. The views compare them by name (WidgetKinds.Kind.stat).
namespace WidgetKinds {
Q_NAMESPACE
enum class Kind { text,
                  stat,
                  progress,
                  stats,
                  list,
                  chart,
                  stack,
                  error,
                  empty };
Q_ENUM_NS(Kind)
} // namespace WidgetKinds

// One tile of a stats grid of a widget output.
struct WidgetTile {
    Q_GADGET
    Q_PROPERTY(QString label READ labelText CONSTANT)
    Q_PROPERTY(QString value READ valueText CONSTANT)
    Q_PROPERTY(QString status READ statusText CONSTANT)

public:
    QString label;
    QString value;
    std::optional<Status> status;
    bool operator==(const WidgetTile&) const = default;
    QString labelText() const { return VisibleText::shown(label); }
    QString valueText() const { return VisibleText::shown(value); }
    QString statusText() const { return status ? StatusTone::raw(*status) : QString(); }
};

// A chart of a widget output.
struct WidgetChartSpec {
    Q_GADGET
    Q_PROPERTY(QString label READ labelText CONSTANT)
    Q_PROPERTY(bool hasLabel READ hasLabel CONSTANT)
    Q_PROPERTY(QString value READ valueText CONSTANT)
    Q_PROPERTY(bool hasValue READ hasValue CONSTANT)
    Q_PROPERTY(QList<double> values MEMBER values CONSTANT)
    Q_PROPERTY(QStringList labels READ labelList CONSTANT)
    Q_PROPERTY(bool hasLabels READ hasLabels CONSTANT)
    Q_PROPERTY(QString unit READ unitText CONSTANT)
    Q_PROPERTY(QString style READ styleText CONSTANT)
    Q_PROPERTY(QString status READ statusText CONSTANT)

public:
    enum class Style { line,
                       area,
                       bar };
    std::optional<QString> label;
    std::optional<QString> value;
    QList<double> values;
    std::optional<QStringList> labels;
    std::optional<QString> unit;
    Style style = Style::line;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<Status> status;
    bool operator==(const WidgetChartSpec&) const = default;

    QString labelText() const { return VisibleText::shown(label.value_or(QString())); }
    bool hasLabel() const { return label.has_value(); }
    QString valueText() const { return VisibleText::shown(value.value_or(QString())); }
    bool hasValue() const { return value.has_value(); }
    QStringList labelList() const { return VisibleText::shown(labels.value_or(QStringList())); }
    bool hasLabels() const { return labels.has_value(); }
    QString unitText() const { return VisibleText::shown(unit.value_or(QString())); }
    QString styleText() const { return rawStyle(style); }
    QString statusText() const { return status ? StatusTone::raw(*status) : QString(); }

    static std::optional<Style> styleFromRaw(const QString& raw);
    static QString rawStyle(Style style);
};

// The parsed form of a widget's output: the view to draw. The views read it as a value: the
// fields of its kind, absent texts empty and an absent status "", and every text the script gave
// with its hidden characters marked (VisibleText), as it is shown; the fields hold it as it came.
struct WidgetContent {
    Q_GADGET
    Q_PROPERTY(int kind READ kindValue CONSTANT)
    Q_PROPERTY(QString text READ shownText CONSTANT)
    Q_PROPERTY(QString label READ labelText CONSTANT)
    Q_PROPERTY(bool hasLabel READ hasLabel CONSTANT)
    Q_PROPERTY(QString status READ statusText CONSTANT)
    Q_PROPERTY(double value MEMBER value CONSTANT)
    Q_PROPERTY(double max MEMBER max CONSTANT)
    Q_PROPERTY(QList<WidgetTile> tiles MEMBER tiles CONSTANT)
    Q_PROPERTY(QList<WidgetRow> rows MEMBER rows CONSTANT)
    Q_PROPERTY(WidgetChartSpec chart MEMBER chart CONSTANT)
    Q_PROPERTY(QList<WidgetContent> items READ itemList CONSTANT)
    Q_PROPERTY(bool horizontal MEMBER horizontal CONSTANT)

public:
    using Kind = WidgetKinds::Kind;

    using KV = WidgetTile;
    using ChartSpec = WidgetChartSpec;

    Kind kind = Kind::empty;
    QString text; // text, error message, or a stat's value
    std::optional<QString> label; // stat and progress
    std::optional<Status> status; // stat and progress
    double value = 0; // progress
    double max = 100; // progress
    QList<KV> tiles; // stats
    QList<WidgetRow> rows; // list
    ChartSpec chart; // chart
    std::vector<WidgetContent> items; // stack
    bool horizontal = false; // stack

    bool operator==(const WidgetContent&) const = default;

    int kindValue() const { return int(kind); }
    QString shownText() const { return VisibleText::shown(text, VisibleText::Lines::kept); }
    QString labelText() const { return VisibleText::shown(label.value_or(QString())); }
    bool hasLabel() const { return label.has_value(); }
    QString statusText() const { return status ? StatusTone::raw(*status) : QString(); }
    QList<WidgetContent> itemList() const { return QList<WidgetContent>(items.cbegin(), items.cend()); }

    static WidgetContent makeText(const QString& text);
    static WidgetContent makeStat(const QString& value, std::optional<QString> label, std::optional<Status> status);
    static WidgetContent makeProgress(std::optional<QString> label, double value, double max, std::optional<Status> status);
    static WidgetContent makeStats(QList<KV> tiles);
    static WidgetContent makeList(QList<WidgetRow> rows);
    static WidgetContent makeChart(ChartSpec chart);
    static WidgetContent makeStack(std::vector<WidgetContent> items, bool horizontal);
    static WidgetContent makeError(const QString& message);
};
