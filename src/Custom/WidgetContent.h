#pragma once

#include "Custom/WidgetRow.h"
#include "Support/Status.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The parsed form of a widget's output: the view to draw.
struct WidgetContent {
    enum class Kind { text,
                      stat,
                      progress,
                      stats,
                      list,
                      chart,
                      stack,
                      error,
                      empty };

    // One tile of a stats grid.
    struct KV {
        QString label;
        QString value;
        std::optional<Status> status;
        bool operator==(const KV&) const = default;
    };

    struct ChartSpec {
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
        bool operator==(const ChartSpec&) const = default;

        static std::optional<Style> styleFromRaw(const QString& raw);
        static QString rawStyle(Style style);
    };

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

    static WidgetContent makeText(const QString& text);
    static WidgetContent makeStat(const QString& value, std::optional<QString> label, std::optional<Status> status);
    static WidgetContent makeProgress(std::optional<QString> label, double value, double max, std::optional<Status> status);
    static WidgetContent makeStats(QList<KV> tiles);
    static WidgetContent makeList(QList<WidgetRow> rows);
    static WidgetContent makeChart(ChartSpec chart);
    static WidgetContent makeStack(std::vector<WidgetContent> items, bool horizontal);
    static WidgetContent makeError(const QString& message);
};
