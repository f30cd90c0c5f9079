#pragma once

#include "Custom/WidgetAction.h"
#include "Support/Status.h"
#include "Support/VisibleText.h"

#include <QObject>
#include <QUrl>
#include <QUuid>

// One row of a list view. `id` is fresh for every parse, so equal outputs never give equal
// rows; `key` is the row's "id" in the output and reaches the script as BRASK_ITEM. The views
// read absent texts as empty and an absent status as "", and the texts a script gave with their
// hidden characters marked (VisibleText), as they are shown; the fields hold them as they came.
struct WidgetRow {
    Q_GADGET
    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(QString key READ keyText CONSTANT)
    Q_PROPERTY(bool hasKey READ hasKey CONSTANT)
    Q_PROPERTY(QString title READ titleText CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitleText CONSTANT)
    Q_PROPERTY(QString trailing READ trailingText CONSTANT)
    Q_PROPERTY(QString status READ statusText CONSTANT)
    Q_PROPERTY(QString url READ urlText CONSTANT)
    Q_PROPERTY(QList<WidgetAction> actions MEMBER actions CONSTANT)

public:
    QUuid id = QUuid::createUuid();
    std::optional<QString> key;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> trailing;
    std::optional<Status> status;
    std::optional<QUrl> url; // only http, https and mailto links are kept
    QList<WidgetAction> actions;

    bool operator==(const WidgetRow&) const = default;

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
    QString keyText() const { return key.value_or(QString()); }
    bool hasKey() const { return key.has_value(); }
    QString titleText() const { return VisibleText::shown(title); }
    QString subtitleText() const { return VisibleText::shown(subtitle.value_or(QString())); }
    QString trailingText() const { return VisibleText::shown(trailing.value_or(QString())); }
    QString statusText() const { return status ? StatusTone::raw(*status) : QString(); }
    QString urlText() const { return url ? url->toString() : QString(); }
};
