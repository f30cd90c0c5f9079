#pragma once

#include "Support/AgentKind.h"
#include "Agents/AgentState.h"
#include "Agents/FocusTarget.h"
#include "Agents/PendingPermission.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One coding-agent session. Its id is the kind's raw value, ":" and the agent's session id,
// or for a session known only from a running process, the kind, "-pid:" and the process id.
// Two sessions are equal when every field is, the pending request and focus target included,
// so a change of the pending request alone is published.
struct AgentSession {
    QString id;
    AgentKind kind = AgentKind::other;
    QString sessionId;
    QString cwd;
    AgentState state = AgentState::idle;
    QString message;
    std::optional<QString> tool;
    QDateTime updated;
    QDateTime stateSince; // moved only by the store's commit step
    std::optional<QString> bundleId;
    std::optional<QString> term;
    bool viaHooks = false;
    bool seen = false;
    std::optional<qint32> pid;
    std::optional<QString> title;
    std::optional<QString> branch;
    std::optional<QString> hostName;
    std::optional<FocusTarget> focus;
    std::optional<PendingPermission> pending;

    bool operator==(const AgentSession&) const = default;

    // A new session as an event first reports it: idle, empty, dated at the event.
    static AgentSession created(AgentKind kind, const QString& sessionId, const QDateTime& at);

    // The short name shown for the session: the last folder of `cwd`, "~" for the home folder,
    // or the first 8 characters of the session id when the folder isn't known.
    QString project() const;

    // `cwd` for display, with the home folder written as "~".
    QString shortPath() const;
};
