#include "Agents/AgentSession.h"

#include "Agents/AgentText.h"
#include "Support/Fmt.h"
#include "Support/VisibleText.h"

namespace {

QString shown(const std::optional<QString>& text) { return VisibleText::shown(text.value_or(QString())); }

} // namespace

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
        return VisibleText::shown(AgentText::prefix(sessionId, 8));
    if (cwd == AgentText::homePath())
        return QStringLiteral("~");
    QString path = cwd;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return VisibleText::shown(path.section(QLatin1Char('/'), -1));
}

QString AgentSession::shortPath() const { return VisibleText::shown(Fmt::tildeHome(cwd)); }

QString AgentSession::shownMessage() const { return VisibleText::shown(message); }

QString AgentSession::toolName() const { return shown(tool); }

QString AgentSession::titleText() const { return shown(title); }

QString AgentSession::branchName() const { return shown(branch); }

QString AgentSession::hostText() const { return shown(hostName); }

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
