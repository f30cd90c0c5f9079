#pragma once

#include "Support/VisibleText.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// A button of a widget or of one list row. Its id reaches the script as BRASK_ACTION. The views
// read it as a value (an absent icon or confirmation reads empty, its texts with their hidden
// characters marked, as VisibleText shows them) and hand it back to perform.
struct WidgetAction {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title READ titleText CONSTANT)
    Q_PROPERTY(QString icon READ iconText CONSTANT)
    Q_PROPERTY(QString confirm READ confirmText CONSTANT)
    Q_PROPERTY(bool destructive MEMBER destructive CONSTANT)

public:
    QString id; // never empty
    QString title;
    std::optional<QString> icon;
    std::optional<QString> confirm;
    bool destructive = false;

    bool operator==(const WidgetAction&) const = default;

    QString iconText() const { return icon.value_or(QString()); }
    QString titleText() const { return VisibleText::shown(title); }
    QString confirmText() const { return VisibleText::shown(confirm.value_or(QString())); }

    // Every valid action of an "actions" value, in order, with no limit on the count; objects
    // without a non-empty string "id" are skipped.
    static QList<WidgetAction> parse(const QJsonValue& value);
};
