#pragma once

#include "Support/Status.h"

#include <QString>

#include <optional>

// A widget's live activity beside the closed notch.
struct WidgetLive {
    QString icon; // symbol name
    QString text; // never empty
    std::optional<Status> status;

    bool operator==(const WidgetLive&) const = default;
};
