/*
 * Builds a session and turns its raw fields into the texts the views read. The fields are never
 * altered here: the getters for text an agent gave pass it through VisibleText on the way out.
 * literal() serves paths, branches and messages that name a command or file; shown() serves
 * titles, tool names, host names and other messages. projectName() is the unmarked base of both
 * project() and shownProject().
 */
#include "Agents/AgentSession.h"

#include "Agents/AgentText.h"
#include "Support/Fmt.h"
#include "Support/VisibleText.h"

namespace {

QString shown(const std::optional<QString>& text) { return VisibleText::shown(text.value_or(QString())); }

// A message that tells what a tool does ("Bash: rm -rf ./build", "Ran make", "Edited a.cpp")
// names a command or a file, read as written; any other is the agent's or the user's words.
bool namesWhatRuns(const QString& message, const std::optional<QString>& tool)
{
    // Every string starts with the empty string, so without the isEmpty() test an empty tool name
    // would make each message count as a command.
    if (tool && !tool->isEmpty() && message.startsWith(*tool))
        return true;
    for (const char* lead : {"Wants to run ", "Ran ", "Edited "})
        if (message.startsWith(QLatin1String(lead)))
            return true;
    return false;
}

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

QString AgentSession::projectName() const
{
    if (cwd.isEmpty())
        return AgentText::prefix(sessionId, 8);
    if (cwd == AgentText::homePath())
        return QStringLiteral("~");
    QString path = cwd;
    // A trailing slash would make the last section empty: "/srv/app/" has to become "/srv/app" to
    // give "app". The size test keeps the root folder as "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return path.section(QLatin1Char('/'), -1);
}

QString AgentSession::project() const { return VisibleText::shown(projectName()); }

QString AgentSession::shownProject() const { return VisibleText::literal(projectName()); }

QString AgentSession::shortPath() const { return VisibleText::literal(Fmt::tildeHome(cwd)); }

QString AgentSession::shownMessage() const
{
    return namesWhatRuns(message, tool) ? VisibleText::literal(message) : VisibleText::shown(message);
}

QString AgentSession::toolName() const { return shown(tool); }

QString AgentSession::titleText() const { return shown(title); }

QString AgentSession::branchName() const { return VisibleText::literal(branch.value_or(QString())); }

QString AgentSession::hostText() const { return shown(hostName); }

QString AgentSession::kindName() const { return raw(kind); }

QString AgentSession::focusKind() const
{
    if (!focus)
        return {};
    // Only one alternative is tested; a focus target with any other pane reads "cmux".
    return std::holds_alternative<FocusTarget::Orca>(focus->pane) ? QStringLiteral("orca") : QStringLiteral("cmux");
}

PendingRequest AgentSession::pendingRequest() const
{
    return pending ? PendingRequest::of(*pending, cwd) : PendingRequest();
}
