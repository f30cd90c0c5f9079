/*
 * Picks the one activity the closed notch shows, and the tab it opens on, from a snapshot of plain
 * values. choose goes through its checks in order of priority and returns at the first that holds;
 * helpers build the result for several of the sources, with most colours from named. No result
 * depends on an earlier call. Activities are filled by position, so the field order of
 * LiveActivity matters: swapping two strings or two colours there would still compile but show
 * them in the wrong places.
 */
#include "Notch/LiveActivity.h"
#include "Notch/NotchTabKind.h"

#include "Support/Color.h"

#include <QHash>

using Style = LiveActivity::Style;

QString LiveActivity::styleName() const
{
    switch (style) {
    case Style::pulse:
        return QStringLiteral("pulse");
    case Style::spin:
        return QStringLiteral("spin");
    case Style::wave:
        return QStringLiteral("wave");
    case Style::plain:
        return QStringLiteral("plain");
    case Style::shot:
        return QStringLiteral("shot");
    }
    // Reached only by a value outside the enum. Without a default case the compiler can warn when
    // a new style is missing above.
    return QStringLiteral("plain");
}

namespace LiveActivities {

namespace {

QColor white85() { return QColor::fromRgbF(1, 1, 1, 0.85f); }

QColor byStatus(const std::optional<Status>& status)
{
    // No status gives white, unlike neutral, which is a status of its own and gives gray.
    if (!status)
        return QColor(Qt::white);
    switch (*status) {
    case Status::ok:
        return named("green");
    case Status::warning:
        return named("orange");
    case Status::critical:
        return named("red");
    case Status::running:
        return named("blue");
    case Status::neutral:
        return named("gray");
    }
    return QColor(Qt::white);
}

QColor byAgentState(const QString& state)
{
    static const QHash<QString, const char*> colours = {{QStringLiteral("needsApproval"), "orange"},
                                                        {QStringLiteral("waitingInput"), "yellow"},
                                                        {QStringLiteral("done"), "green"},
                                                        {QStringLiteral("working"), "blue"},
                                                        {QStringLiteral("idle"), "gray"}};
    // An unknown state looks like idle.
    return named(colours.value(state, "gray"));
}

std::pair<QString, QColor> byAgentKind(const QString& kind)
{
    if (kind == QLatin1String("claude"))
        return {QStringLiteral("sparkle"), Color::claude()};
    if (kind == QLatin1String("codex"))
        return {QStringLiteral("chevron.left.forwardslash.chevron.right"), Color::codex()};
    if (kind == QLatin1String("opencode"))
        return {QStringLiteral("chevron.right.square"), QColor::fromRgbF(0.85f, 0.85f, 0.85f)};
    if (kind == QLatin1String("cursor"))
        return {QStringLiteral("cursorarrow.rays"), QColor::fromRgbF(0.9f, 0.9f, 0.9f)};
    return {QStringLiteral("cpu"), named("gray")};
}

// Minutes and seconds, padded to two digits: 75 gives "01:15". There are no hours, so 3661 gives
// "61:01".
QString clock(int seconds)
{
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Returns the first widget in list order whose live part is set and not dismissed, or null. The
// pointer leads into in.widgets and is good only while that list is unchanged.
const LiveInputs::Widget* firstWidget(const LiveInputs& in, bool criticalOnly)
{
    for (const auto& w : in.widgets)
        if (!w.liveDismissed && w.live && (!criticalOnly || w.live->status == Status::critical))
            return &w;
    return nullptr;
}

std::optional<LiveActivity> studio(const LiveInputs::Builder& b)
{
    // A running build shows whether or not it is unseen; its outcome shows only while unseen.
    if (b.phase == QLatin1String("running"))
        return LiveActivity{QStringLiteral("studio"), QStringLiteral("wand.and.stars"), named("purple"),
                            QStringLiteral("Widget"), QStringLiteral("Building"), named("purple"), Style::spin, b.agentKind};
    if (!b.unseen)
        return std::nullopt;
    if (b.phase == QLatin1String("finished"))
        return LiveActivity{QStringLiteral("studio-done"), QStringLiteral("wand.and.stars"), named("green"), QStringLiteral("Widget"), QStringLiteral("Ready"), named("green"), Style::plain, {}};
    return LiveActivity{QStringLiteral("studio-done"), QStringLiteral("exclamationmark.triangle.fill"), named("orange"), QStringLiteral("Widget"), QStringLiteral("Stopped"), named("orange"), Style::pulse, {}};
}

// The list must not be empty; choose checks that. The first agent gives the project and colour,
// while the count goes into the id, so a second waiting agent changes the id even when the first
// stays the same. One agent reads "Approve?" or "Waiting", three read "3 need you".
LiveActivity needUser(const QList<LiveInputs::Agent>& agents)
{
    const auto& s = agents.first();
    const qsizetype n = agents.size();
    const QString right = n >= 2                    ? QStringLiteral("%1 need you").arg(n)
        : s.state == QLatin1String("needsApproval") ? QStringLiteral("Approve?")
                                                    : QStringLiteral("Waiting");
    const QColor tint = byAgentState(s.state);
    return {QStringLiteral("agent-need-%1-%2").arg(s.id).arg(n), QStringLiteral("exclamationmark.bubble.fill"),
            tint, s.project, right, tint, Style::pulse, s.kind, true};
}

// The id holds no time, so it stays the same while the clock runs. A stopwatch shows the elapsed
// seconds, focus and breaks the remaining ones.
LiveActivity focusLive(const LiveInputs::Focus& f)
{
    const QString left = f.stopwatch ? QStringLiteral("Stopwatch")
        : f.rest                     ? QStringLiteral("Break")
                                     : QStringLiteral("Focus");
    return {QStringLiteral("focus"), f.rest ? QStringLiteral("cup.and.saucer.fill") : QStringLiteral("timer"), named(f.rest ? "mint" : "orange"), left, clock(f.stopwatch ? f.elapsed : f.remaining), white85(), Style::plain, {}};
}

// Needs a non-empty list, like needUser. The id carries only the count, so it stays when another
// agent comes first. One agent shows its project; three show "3 agents" with the first one's icon.
LiveActivity working(const QList<LiveInputs::Agent>& agents)
{
    const auto& s = agents.first();
    const qsizetype n = agents.size();
    const auto [icon, tint] = byAgentKind(s.kind);
    return {QStringLiteral("agent-working-%1").arg(n), icon, tint,
            n < 2 ? s.project : QStringLiteral("%1 agents").arg(n), QStringLiteral("Working"), white85(), Style::spin,
            s.kind, true};
}

} // namespace

QColor named(const char* name)
{
    static const QHash<QByteArray, QColor> colours = {
        {"red", QColor(255, 69, 58)},
        {"orange", QColor(255, 159, 10)},
        {"yellow", QColor(255, 214, 10)},
        {"green", QColor(48, 209, 88)},
        {"mint", QColor(99, 230, 226)},
        {"blue", QColor(10, 132, 255)},
        {"purple", QColor(191, 90, 242)},
        {"pink", QColor(255, 55, 95)},
        {"gray", QColor(142, 142, 147)},
    };
    // Names match exactly, in lower case; an unknown one gives white.
    return colours.value(QByteArray(name), QColor(Qt::white));
}

// The text is part of the id, so a push that changes its text gets a new id. Without a status both
// comparisons below are false, which leaves the plain style.
LiveActivity pushLive(const LiveInputs::Push& push)
{
    const QColor tint = byStatus(push.status);
    const Style style = push.status == Status::critical ? Style::pulse
        : push.status == Status::running                ? Style::spin
                                                        : Style::plain;
    return {QStringLiteral("push-%1-%2").arg(push.id, push.text), push.icon, tint, push.title, push.text, push.status ? tint : white85(), style, {}};
}

std::optional<LiveActivity> choose(const LiveInputs& in)
{
    if (in.flash)
        return LiveActivity{QStringLiteral("flash-") + in.flash->id, in.flash->icon, QColor(Qt::white), in.flash->text, in.flash->detail, white85(), Style::plain, {}, true};
    if (!in.needingUser.isEmpty())
        return needUser(in.needingUser);
    // A push is tested twice: a critical one here, ahead of screenshots and builds, any other one
    // further down.
    if (in.pushTop && in.pushTop->status == Status::critical)
        return pushLive(*in.pushTop);
    if (!in.freshShotName.isEmpty())
        return LiveActivity{QStringLiteral("shot-") + in.freshShotName, QStringLiteral("camera.viewfinder"), named("blue"), QStringLiteral("Screenshot"), QStringLiteral("Edit"), named("blue"), Style::shot, {}};
    if (auto s = studio(in.builder))
        return s;
    if (in.dueNow)
        return LiveActivity{QStringLiteral("reminder-") + in.dueNow->id, QStringLiteral("alarm.fill"), named("orange"), in.dueNow->title, QStringLiteral("Due"), named("orange"), Style::pulse, {}};
    if (!in.unseenDone.isEmpty()) {
        const auto& s = in.unseenDone.first();
        return LiveActivity{QStringLiteral("agent-done-") + s.id, QStringLiteral("checkmark.circle.fill"),
                            named("green"), s.project, QStringLiteral("Your turn"), named("green"), Style::plain, s.kind, true};
    }
    if (in.pushTop)
        return pushLive(*in.pushTop);
    // Widgets are split in the same way: a critical one beats a running focus timer and working
    // agents, the others come after both.
    if (const auto* w = firstWidget(in, true))
        return LiveActivity{QStringLiteral("custom-") + w->id, w->live->icon, named("red"), w->title, w->live->text, named("red"), Style::pulse, {}};
    if (in.focus.running)
        return focusLive(in.focus);
    if (!in.working.isEmpty())
        return working(in.working);
    if (const auto* w = firstWidget(in, false))
        return LiveActivity{QStringLiteral("custom-") + w->id, w->live->icon, byStatus(w->live->status), w->title, w->live->text, white85(), Style::plain, {}};
    // Media comes last and needs the setting, a track and playback; a paused track shows nothing.
    if (in.showMediaLive && in.track && in.track->playing)
        return LiveActivity{QStringLiteral("media"), QStringLiteral("music.note"), named("pink"), in.track->title, {}, white85(), Style::wave, {}};
    return std::nullopt;
}

// Has its own, shorter order: flashes, pushes, builds, reminders and timers don't pick a tab, even
// when choose shows them.
std::optional<NotchTab> preferredTab(const LiveInputs& in)
{
    if (!in.needingUser.isEmpty())
        return NotchTab(NotchTab::Kind::Agents);
    if (!in.freshShotName.isEmpty())
        return NotchTab(NotchTab::Kind::Screenshots);
    // Two passes let a critical widget win over an earlier one: with a running widget first and a
    // critical one second, the second gives the tab.
    const auto firstLive = [&in](bool criticalOnly) -> std::optional<NotchTab> {
        for (const LiveInputs::Widget& w : in.widgets)
            if (!w.liveDismissed && w.live && (!criticalOnly || w.live->status == Status::critical))
                return NotchTab::custom(w.id);
        return std::nullopt;
    };
    if (auto tab = firstLive(true))
        return tab;
    return firstLive(false);
}

} // namespace LiveActivities
