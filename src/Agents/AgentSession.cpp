#include "Agents/AgentSession.h"

#include "Agents/AgentText.h"
#include "Support/Fmt.h"

AgentSession AgentSession::created(AgentKind kind, const QString& sessionId, const QDateTime& at)
{
    AgentSession session;
    session.id = raw(kind) + QLatin1Char(':') + sessionId;
    session.kind = kind;
    session.sessionId = sessionId;
    session.updated = at;
    session.stateSince = at;
    return session;
}

QString AgentSession::project() const
{
    if (cwd.isEmpty())
        return AgentText::prefix(sessionId, 8);
    if (cwd == AgentText::homePath())
        return QStringLiteral("~");
    QString path = cwd;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return path.section(QLatin1Char('/'), -1);
}

QString AgentSession::shortPath() const { return Fmt::tildeHome(cwd); }

QString AgentSession::kindName() const { return raw(kind); }

QString AgentSession::focusKind() const
{
    if (!focus)
        return {};
    return std::holds_alternative<FocusTarget::Orca>(focus->pane) ? QStringLiteral("orca") : QStringLiteral("cmux");
}

PendingRequest AgentSession::pendingRequest() const
{
    return pending ? PendingRequest::of(*pending, cwd) : PendingRequest();
}
