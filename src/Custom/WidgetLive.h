#pragma once

#include "Support/Status.h"
#include "Support/VisibleText.h"

#include <QObject>
#include <QString>

#include <optional>

// A widget's live activity beside the closed notch. The views read an absent status as "".
struct WidgetLive {
    Q_GADGET
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QString text READ shownText CONSTANT)
    Q_PROPERTY(QString status READ statusText CONSTANT)

public:
    QString icon; // symbol name
    QString text; // never empty
    std::optional<Status> status;

    bool operator==(const WidgetLive&) const = default;

    QString statusText() const { return status ? StatusTone::raw(*status) : QString(); }
    // As shown: the script's text can't reorder or hide part of it (VisibleText).
    QString shownText() const { return VisibleText::shown(text); }
};
