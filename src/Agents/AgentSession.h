#pragma once

#include "Support/AgentKind.h"
#include "Agents/AgentState.h"
#include "Agents/FocusTarget.h"
#include "Agents/PendingPermission.h"
#include "Agents/PendingRequest.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// One coding-agent session. Its id is the kind's raw value, ":" and the agent's session id,
// or for a session known only from a running process, the kind, "-pid:" and the process id.
// Two sessions are equal when every field is, the pending request and focus target included,
// so a change of the pending request alone is published.
//
// The views read it as a value: an absent text reads empty, an absent process id null, and the
// focus target only as which kind of pane a click opens ("orca", "cmux" or empty); the tool
// paths stay in the store. Every text an agent gave (its folder, title, message, branch…) reads
// with its hidden characters marked (VisibleText), as it is shown; the fields hold it as it came.
struct AgentSession {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString kind READ kindName CONSTANT)
    Q_PROPERTY(QString sessionId MEMBER sessionId CONSTANT)
    Q_PROPERTY(QString cwd MEMBER cwd CONSTANT)
    // The raw value, which the views compare with the AgentStates.AgentState names.
    Q_PROPERTY(int state READ stateValue CONSTANT)
    Q_PROPERTY(QString message READ shownMessage CONSTANT)
    Q_PROPERTY(QString tool READ toolName CONSTANT)
    Q_PROPERTY(QDateTime updated MEMBER updated CONSTANT)
    Q_PROPERTY(QDateTime stateSince MEMBER stateSince CONSTANT)
    Q_PROPERTY(QString bundleId READ bundleName CONSTANT)
    Q_PROPERTY(QString term READ termName CONSTANT)
    Q_PROPERTY(bool viaHooks MEMBER viaHooks CONSTANT)
    Q_PROPERTY(bool seen MEMBER seen CONSTANT)
    Q_PROPERTY(QVariant pid READ pidValue CONSTANT)
    Q_PROPERTY(QString title READ titleText CONSTANT)
    Q_PROPERTY(QString branch READ branchName CONSTANT)
    Q_PROPERTY(QString hostName READ hostText CONSTANT)
    Q_PROPERTY(QString project READ shownProject CONSTANT)
    Q_PROPERTY(QString shortPath READ shortPath CONSTANT)
    Q_PROPERTY(QString focusKind READ focusKind CONSTANT)
    Q_PROPERTY(bool hasPending READ hasPending CONSTANT)
    Q_PROPERTY(PendingRequest pending READ pendingRequest CONSTANT)

public:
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

    // The short name of the session: the last folder of `cwd`, "~" for the home folder, or the
    // first 8 characters of the session id when the folder isn't known; as it came, marked
    // (VisibleText::shown), and as the views lay it out (VisibleText::literal).
    QString projectName() const;
    QString project() const;
    QString shownProject() const;

    // `cwd` for display, with the home folder written as "~".
    QString shortPath() const;

    QString shownMessage() const;

    QString kindName() const;
    int stateValue() const { return raw(state); }
    QString toolName() const;
    QString bundleName() const { return bundleId.value_or(QString()); }
    QString termName() const { return term.value_or(QString()); }
    QVariant pidValue() const { return pid ? QVariant(*pid) : QVariant::fromValue(nullptr); }
    QString titleText() const;
    QString branchName() const;
    QString hostText() const;
    QString focusKind() const;
    bool hasPending() const { return pending.has_value(); }
    // The request as the approval card reads it; an empty one without a request.
    PendingRequest pendingRequest() const;
};
