#pragma once

#include "Notch/NotchTab.h"
#include "Support/Status.h"
#include "Support/VisibleText.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// The one compact indicator the closed notch shows beside the notch.
struct LiveActivity {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QColor tint MEMBER tint CONSTANT)
    Q_PROPERTY(QString leftText READ shownLeft CONSTANT)
    Q_PROPERTY(QString rightText READ shownRight CONSTANT)
    Q_PROPERTY(QColor rightTint MEMBER rightTint CONSTANT)
    Q_PROPERTY(QString style READ styleName CONSTANT)
    Q_PROPERTY(QString agent MEMBER agent CONSTANT)

public:
    enum class Style { pulse,
                       spin,
                       wave,
                       plain,
                       shot };

    QString id;
    QString icon; // symbol name of the mark
    QColor tint;
    QString leftText; // empty: none
    QString rightText;
    QColor rightTint;
    Style style = Style::plain;
    QString agent; // agent kind raw value whose mark replaces the icon; empty: none
    // The left text names a folder, a file or a command, or is a line about one (an agent's
    // project, a flash about a shelved file): it reads as written (VisibleText::literal).
    bool leftNames = false;

    QString styleName() const;
    bool operator==(const LiveActivity&) const = default;
    // As shown: what a push, a widget, a player or a file name put there can't reorder or hide
    // part of it (VisibleText).
    QString shownLeft() const { return leftNames ? VisibleText::literal(leftText) : VisibleText::shown(leftText); }
    QString shownRight() const { return VisibleText::shown(rightText); }
};

// The published state of the stores that the live activity is chosen from, as plain values.
// Each store fills its part; what a store doesn't publish yet stays empty.
struct LiveInputs {
    struct Flash {
        QString id, icon, text, detail;
    };
    struct Agent {
        QString id, project, state, kind; // state: needsApproval, waitingInput, done, working, idle
    };
    struct Push {
        QString id, icon, title, text;
        std::optional<Status> status;
    };
    struct Reminder {
        QString id, title;
    };
    struct WidgetLive {
        QString icon, text;
        std::optional<Status> status;
    };
    struct Widget {
        QString id, title;
        bool liveDismissed = false;
        std::optional<WidgetLive> live;
    };
    struct Focus {
        bool running = false, rest = false, stopwatch = false;
        int remaining = 0, elapsed = 0;
    };
    struct Builder {
        QString phase; // idle, composing, running, finished, failed
        bool unseen = false;
        QString agentKind;
    };
    struct Track {
        QString title;
        bool playing = false;
    };

    std::optional<Flash> flash;
    QList<Agent> needingUser, working, unseenDone;
    std::optional<Push> pushTop;
    QString freshShotName; // file name of the fresh screenshot; empty: none
    Builder builder;
    std::optional<Reminder> dueNow;
    QList<Widget> widgets;
    Focus focus;
    bool showMediaLive = true;
    std::optional<Track> track;
};

namespace LiveActivities {

// The live activity of highest priority, or none.
std::optional<LiveActivity> choose(const LiveInputs& in);
LiveActivity pushLive(const LiveInputs::Push& push);

// The tab the notch opens on when no tab is named: a waiting agent, then a fresh screenshot, then
// the first widget with a critical live activity, then the first with any; none keeps the tab.
std::optional<NotchTab> preferredTab(const LiveInputs& in);

// The standard named colours the live activities use.
QColor named(const char* name);

} // namespace LiveActivities

Q_DECLARE_METATYPE(LiveActivity)
