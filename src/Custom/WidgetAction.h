#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// A button of a widget or of one list row. Its id reaches the script as BRASK_ACTION.
struct WidgetAction {
    QString id; // never empty
    QString title;
    std::optional<QString> icon;
    std::optional<QString> confirm;
    bool destructive = false;

    bool operator==(const WidgetAction&) const = default;

    // Every valid action of an "actions" value, in order, with no limit on the count; objects
    // without a non-empty string "id" are skipped.
    static QList<WidgetAction> parse(const QJsonValue& value);
};
