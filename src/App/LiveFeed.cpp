/*
 * Turns the state of many separate stores into one LiveInputs value and hands it to the live
 * activity source. The store signals serve only as a prompt: whichever fires, refresh() reads all
 * the stores again through inputs(), so nothing is cached here and no update depends on which
 * store changed. Custom widgets also signal one by one, so their connections are renewed when the
 * widget list changes. The drag watcher stands apart from this and keeps its own flag per window.
 */
#include "App/LiveFeed.h"

#include "Agents/AgentStore.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetBuilder.h"
#include "Editor/ScreenshotStore.h"
#include "Notch/DragPayload.h"
#include "Notch/LiveActivitySource.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "Support/Settings/NotchSettings.h"
#include "Widgets/MediaStore.h"
#include "Widgets/FocusStore.h"
#include "Widgets/PushStore.h"
#include "Widgets/RemindersStore.h"

#include <QDragEnterEvent>
#include <QPointer>
#include <QQuickWindow>

namespace {

QString stateName(AgentState state)
{
    switch (state) {
    case AgentState::needsApproval:
        return QStringLiteral("needsApproval");
    case AgentState::waitingInput:
        return QStringLiteral("waitingInput");
    case AgentState::done:
        return QStringLiteral("done");
    case AgentState::working:
        return QStringLiteral("working");
    case AgentState::idle:
        return QStringLiteral("idle");
    }
    // Reached only by a value outside the listed cases. The switch has no default, so a compiler
    // can warn when a new state is left out.
    return QStringLiteral("idle");
}

QList<LiveInputs::Agent> agentsOf(const QList<AgentSession>& sessions)
{
    QList<LiveInputs::Agent> out;
    for (const AgentSession& s : sessions)
        out << LiveInputs::Agent{s.id, s.projectName(), stateName(s.state), raw(s.kind)};
    return out;
}

// Remembers whether the latest drag to enter carried files. Only DragEnter writes the flag, so it
// keeps its value after the drag leaves or drops, until the next one enters. The base eventFilter
// returns false, so the window still receives the event.
class DragWatcher final : public QObject {
public:
    using QObject::QObject;
    bool files = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DragEnter)
            files = !DragPayload::fileURLs(static_cast<QDragEnterEvent*>(event)->mimeData()).isEmpty();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

LiveFeed::LiveFeed(Defaults& defaults, const Stores& stores, LiveActivitySource& live, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_stores(stores)
    , m_live(live)
{
    connect(&m_stores.model, &NotchModel::flashMessageChanged, this, &LiveFeed::refresh);
    connect(&m_stores.agents, &AgentStore::sessionsChanged, this, &LiveFeed::refresh);
    connect(&m_stores.pushes, &PushStore::pushesChanged, this, &LiveFeed::refresh);
    // Also sent as time passes, so a reminder that falls due shows without another edit.
    connect(&m_stores.reminders, &RemindersStore::changed, this, &LiveFeed::refresh);
    // The list may now hold widgets without connections, so these are made before the new state is
    // sent.
    connect(&m_stores.custom, &CustomWidgetStore::widgetsChanged, this, [this] {
        watchWidgets();
        refresh();
    });
    connect(&m_stores.builder, &WidgetBuilder::phaseChanged, this, &LiveFeed::refresh);
    connect(&m_stores.builder, &WidgetBuilder::unseenChanged, this, &LiveFeed::refresh);
    connect(&m_stores.builder, &WidgetBuilder::agentChanged, this, &LiveFeed::refresh);
    connect(&m_stores.media, &MediaStore::trackChanged, this, &LiveFeed::refresh);
    m_defaults.follow(Settings::showMediaLive, this, [this] { refresh(); });
    connect(&m_stores.screenshots, &ScreenshotStore::freshChanged, this, &LiveFeed::refresh);
    connect(&m_stores.focus, &FocusStore::stateChanged, this, &LiveFeed::refresh);
    connect(&m_stores.focus, &FocusStore::settingsChanged, this, &LiveFeed::refresh);
    // Signals tell only of later changes, so the widgets already present are connected here and
    // the first state is sent without waiting for one.
    watchWidgets();
    refresh();
}

void LiveFeed::watchWidgets()
{
    for (CustomWidget* w : m_stores.custom.widgets()) {
        // This runs again over widgets that are already connected. Without UniqueConnection each
        // list change would add another connection, and one liveChanged would then refresh several
        // times. Qt can detect duplicates only for member function slots, so a lambda wouldn't do
        // here.
        connect(w, &CustomWidget::liveChanged, this, &LiveFeed::refresh, Qt::UniqueConnection);
        connect(w, &CustomWidget::liveDismissedChanged, this, &LiveFeed::refresh, Qt::UniqueConnection);
    }
}

LiveInputs LiveFeed::inputs() const
{
    LiveInputs in;
    // Flash, push, reminder, track and screenshot are filled only when their store has one;
    // otherwise the field keeps its default.
    if (const auto flash = m_stores.model.flashMessage())
        in.flash = LiveInputs::Flash{flash->id, flash->icon, flash->text, flash->detail};
    in.needingUser = agentsOf(m_stores.agents.needingUser());
    in.working = agentsOf(m_stores.agents.working());
    in.unseenDone = agentsOf(m_stores.agents.unseenDone());
    if (const auto top = m_stores.pushes.top())
        in.pushTop = LiveInputs::Push{top->id, top->icon, top->titleText(), top->text, top->status};
    if (const auto due = m_stores.reminders.dueNow())
        in.dueNow = LiveInputs::Reminder{due->id, due->title};
    in.showMediaLive = m_defaults.get(Settings::showMediaLive);
    for (const CustomWidget* w : m_stores.custom.widgets()) {
        // A widget without live content, or with it dismissed, is still listed, with `live` empty
        // or the dismissed flag set.
        LiveInputs::Widget widget{w->id(), w->title(), w->liveDismissed(), std::nullopt};
        if (const auto& live = w->live())
            widget.live = LiveInputs::WidgetLive{live->icon, live->text, live->status};
        in.widgets << widget;
    }
    if (const auto& track = m_stores.media.track())
        in.track = LiveInputs::Track{track->title, track->playing};
    const WidgetBuilder& builder = m_stores.builder;
    // The phase is looked up by property name at run time: renaming the property would still
    // compile, but give an empty text here.
    in.builder = LiveInputs::Builder{builder.property("phase").toString(), builder.unseen(),
                                     builder.agent() ? raw(builder.agent()->kind) : QString()};
    if (const auto& fresh = m_stores.screenshots.freshShot())
        in.freshShotName = fresh->name();
    const FocusStore& focus = m_stores.focus;
    // Filled by position: running, resting, stopwatch, then remaining and elapsed. Swapping two of
    // the same type would still compile.
    in.focus = LiveInputs::Focus{focus.running(), focus.phase() == FocusStore::Phase::Rest,
                                 focus.mode() == FocusStore::Mode::Stopwatch, focus.remaining(), focus.elapsed()};
    return in;
}

void LiveFeed::refresh() { m_live.setInputs(inputs()); }

std::function<bool()> LiveFeed::dragFilesWatcher(QQuickWindow* window)
{
    auto* watcher = new DragWatcher(window);
    window->installEventFilter(watcher);
    // The window owns the watcher, and the returned function may outlive both; the QPointer then
    // turns null and the answer is false.
    return [watcher = QPointer<DragWatcher>(watcher)] { return watcher && watcher->files; };
}
