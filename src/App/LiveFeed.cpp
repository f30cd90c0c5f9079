#include "App/LiveFeed.h"

#include "Agents/AgentStore.h"
#include "Notch/DragPayload.h"
#include "Notch/LiveActivitySource.h"
#include "Notch/NotchModel.h"

#include <QDragEnterEvent>
#include <QPointer>
#include <QQuickWindow>

namespace LiveFeed {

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
        return QStringLiteral("idle");
    }

    QList<LiveInputs::Agent> agentsOf(const QList<AgentSession>& sessions)
    {
        QList<LiveInputs::Agent> out;
        for (const AgentSession& s : sessions)
            out << LiveInputs::Agent { s.id, s.project(), stateName(s.state), raw(s.kind) };
        return out;
    }

    void refresh(NotchModel& model, AgentStore& agents, LiveActivitySource& live)
    {
        LiveInputs in;
        if (const auto flash = model.flashMessage())
            in.flash = LiveInputs::Flash { flash->id, flash->icon, flash->text, flash->detail };
        in.needingUser = agentsOf(agents.needingUser());
        in.working = agentsOf(agents.working());
        in.unseenDone = agentsOf(agents.unseenDone());
        live.setInputs(in);
    }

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

void connect(NotchModel& model, AgentStore& agents, LiveActivitySource& live)
{
    const auto update = [&model, &agents, &live] { refresh(model, agents, live); };
    QObject::connect(&model, &NotchModel::flashMessageChanged, &live, update);
    QObject::connect(&agents, &AgentStore::sessionsChanged, &live, update);
    update();
}

std::function<bool()> dragFilesWatcher(QQuickWindow* window)
{
    auto* watcher = new DragWatcher(window);
    window->installEventFilter(watcher);
    return [watcher = QPointer<DragWatcher>(watcher)] { return watcher && watcher->files; };
}

} // namespace LiveFeed
