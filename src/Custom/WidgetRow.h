#pragma once

#include "Custom/WidgetAction.h"
#include "Support/Status.h"

#include <QUrl>
#include <QUuid>

// One row of a list view. `id` is fresh for every parse, so equal outputs never give equal
// rows; `key` is the row's "id" in the output and reaches the script as BRASK_ITEM.
struct WidgetRow {
    QUuid id = QUuid::createUuid();
    std::optional<QString> key;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> trailing;
    std::optional<Status> status;
    std::optional<QUrl> url; // only http, https and mailto links are kept
    QList<WidgetAction> actions;

    bool operator==(const WidgetRow&) const = default;
};
