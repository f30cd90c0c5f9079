// Claude Code's hook events (and those of unknown agents) as changes of one session.
#include "Agents/AgentStore.h"

#include "Agents/AgentText.h"
#include "Support/Paths.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

using AgentText::lastPathComponent;
using AgentText::stringOf;

namespace {

constexpr double answerMargin = 10; // a request attached this close to the end of the wait would go unanswered

// The events that close a question still open for the session: the agent has moved on, stopped or
// asked anew. Notification and SessionStart are left out, so neither takes the card from a request
// that is still waiting.
const QStringList& releasingEvents()
{
    static const QStringList names{
        QStringLiteral("SessionEnd"),
        QStringLiteral("UserPromptSubmit"),
        QStringLiteral("PreToolUse"),
        QStringLiteral("PostToolUse"),
        QStringLiteral("Stop"),
        QStringLiteral("PermissionRequest"),
    };
    return names;
}

// The permission suggestions when they are a list of objects.
std::optional<QJsonObject> firstSuggestion(const QJsonObject& payload)
{
    const QJsonValue value = payload.value(QStringLiteral("permission_suggestions"));
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray list = value.toArray();
    if (list.isEmpty())
        return std::nullopt;
    // One entry that isn't an object discards the whole list; otherwise only the first suggestion
    // is used. [{a}, {b}] gives {a}, [{a}, 3] gives nothing.
    for (const QJsonValue& entry : list)
        if (!entry.isObject())
            return std::nullopt;
    return list.first().toObject();
}

// Sorts a notification by its type and wording, in order of precedence: permission, idle, then
// other calls for input. It changes the caller's copy only; `previous` is the state before this
// event, and commit() stores the result.
void applyNotification(AgentSession& session, AgentState previous, const QJsonObject& payload)
{
    const QString type = stringOf(payload, QStringLiteral("notification_type")).value_or(QString()).toLower();
    const QString text = stringOf(payload, QStringLiteral("message")).value_or(QString());
    const QString lower = text.toLower();

    if (type.contains(QLatin1String("permission")) || lower.contains(QLatin1String("permission"))) {
        session.state = AgentState::needsApproval;
        // A session already asking keeps its message, since the text PermissionRequest left there
        // names the tool and its argument.
        if (previous != AgentState::needsApproval || session.message.isEmpty())
            session.message = text;
    } else if (type.contains(QLatin1String("idle")) || lower.contains(QLatin1String("waiting for your input"))) {
        // A session that finished or settled would otherwise jump back up the list and could raise
        // sessionNeedsUser just for sitting idle.
        if (previous == AgentState::idle || previous == AgentState::done)
            return;
        session.state = AgentState::waitingInput;
        session.message = text.isEmpty() ? QStringLiteral("Waiting for your input") : text;
    } else if (type.contains(QLatin1String("needs")) || type.contains(QLatin1String("input"))) {
        // The agent stopped for the user (agent_needs_input: its automatic mode can't decide).
        session.state = AgentState::waitingInput;
        session.message = text.isEmpty() ? QStringLiteral("Waiting for your input") : text;
    } else if (!text.isEmpty() && previous != AgentState::needsApproval) {
        // Any other notification changes the text but not the state, and leaves an open approval's
        // text alone.
        session.message = text;
    }
}

} // namespace

// Takes the first field that yields text, so the order of the tests decides. Bash with the command
// "npm test" gives "Bash: npm test". An input that isn't an object counts as empty and leaves the
// tool's name alone.
QString AgentStore::describe(const std::optional<QString>& tool, const QJsonValue& input)
{
    if (!tool)
        return QStringLiteral("Working…");
    // The same facts as the approval card shows, in its order and in brief: the command, the
    // file, the address or search, else the arguments as they were given.
    const QJsonObject fields = input.toObject();
    if (const auto command = stringOf(fields, QStringLiteral("command")))
        if (const auto cleaned = AgentText::cleanCut(*command, 80))
            return *tool + QStringLiteral(": ") + *cleaned;
    const auto pathOf = [&](std::initializer_list<const char*> keys) -> std::optional<QString> {
        for (const char* key : keys)
            if (const auto path = stringOf(fields, QLatin1String(key)); path && !path->trimmed().isEmpty())
                return *tool + QLatin1Char(' ') + lastPathComponent(*path);
        return std::nullopt;
    };
    if (const auto file = pathOf({"file_path", "notebook_path"}))
        return *file;
    for (const char* key : {"url", "query", "pattern"})
        if (const auto value = AgentText::cleanCut(stringOf(fields, QLatin1String(key)).value_or(QString()), 80))
            return *tool + QLatin1Char(' ') + *value;
    if (const auto folder = pathOf({"path"}))
        return *folder;
    if (const auto description = stringOf(fields, QStringLiteral("description")))
        if (const auto cleaned = AgentText::cleanCut(*description, 80))
            return *tool + QStringLiteral(": ") + *cleaned;
    // Without this the line would end in a bare "{}".
    if (fields.isEmpty())
        return *tool;
    // QJsonDocument writes compact JSON with sorted keys, as the card shows it.
    return *tool + QLatin1Char(' ') + AgentText::cut(QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)), 80);
}

// Gives the question back to the agent by writing an empty answer, which carries no decision. An
// unknown id or a session without a request is left alone. It neither changes the state nor
// publishes; that is up to the caller.
void AgentStore::releasePending(const QString& id)
{
    const auto it = m_dict.find(id);
    if (it == m_dict.end() || !it->pending)
        return;
    // The hook returns and Claude Code asks in its terminal; a hook that is gone reads nothing.
    if (!hookGone(it->pending->requestId))
        writeAnswer(it->pending->requestId, {});
    it->pending.reset();
}

// Fills in session.pending when the notch can still answer. It stores nothing itself: the session
// is the caller's copy. On an early return the session still shows needsApproval, but has no card
// to answer from.
void AgentStore::attachRequest(AgentSession& session, const QJsonObject& payload, const QDateTime& at,
                               const QString& requestId, const QDateTime& now, std::optional<qint32> waiter) const
{
    // The age limit is the wait less the margin: 600 - 10 = 590 s for Claude Code, 590 - 10 = 580
    // s for Codex. A request read from the spool later than that gets no card.
    const auto tool = stringOf(payload, QStringLiteral("tool_name"));
    if (requestId.isEmpty() || !QFileInfo::exists(Paths::answerFlag()) || !tool
        || *tool == QLatin1String("AskUserQuestion") || *tool == QLatin1String("ExitPlanMode")
        || at.msecsTo(now) / 1000.0 >= answerWait(session.kind) - answerMargin)
        return;

    const QJsonObject input = payload.value(QStringLiteral("tool_input")).toObject();
    PendingPermission request;
    request.requestId = requestId;
    request.tool = *tool;
    request.detail = PendingPermission::detailFor(*tool, input, session.cwd);
    if (session.kind == AgentKind::codex)
        request.description = AgentText::cleanCut(stringOf(input, QStringLiteral("description")).value_or(QString()), 200);
    // Codex offers no standing rules and refuses a decision that carries one.
    if (const auto suggestion = session.kind == AgentKind::codex ? std::nullopt : firstSuggestion(payload)) {
        request.alwaysLabel = PendingPermission::label(*suggestion);
        // Kept as text; decisionJSON() parses it again and sends it back as the rule when the
        // answer is `always`.
        request.alwaysJSON = QString::fromUtf8(QJsonDocument(*suggestion).toJson(QJsonDocument::Compact));
    }
    // The event's time, not the time of reading: prune() counts the wait from here, so a Claude
    // Code request read 20 s late keeps its card for 580 s.
    request.at = at;
    request.input = input;
    // Once this process is gone, prune() removes the whole session, not just the request.
    request.waiter = waiter;
    session.pending = request;
}

// Turns one hook event into a new version of its session: release an outdated request, copy the
// record, change the copy by event, commit it. An event without a session_id is dropped. An event
// name not handled below still refreshes the common fields.
void AgentStore::applyClaude(const QJsonObject& payload, AgentKind kind, const QDateTime& at,
                             const std::optional<QString>& bundle, const std::optional<QString>& term,
                             const QString& requestId, const QDateTime& now, std::optional<qint32> waiter)
{
    const auto sessionId = stringOf(payload, QStringLiteral("session_id"));
    if (!sessionId)
        return;
    const QString id = raw(kind) + QLatin1Char(':') + *sessionId;
    const QString event = stringOf(payload, QStringLiteral("hook_event_name")).value_or(QString());

    // Must come before the record is copied below. A copy taken earlier would still hold the old
    // request, and commit() would put it back in the table.
    if (releasingEvents().contains(event))
        releasePending(id);
    if (event == QLatin1String("SessionEnd")) {
        m_dict.remove(id);
        return;
    }

    AgentSession session = m_dict.value(id, AgentSession::created(kind, *sessionId, at));
    // commit() compares with this: only a change of state restarts stateSince, so a run of tool
    // events keeps the time the work began.
    const AgentState previous = session.state;
    // A conversation compacted in the middle of a turn starts anew with "compact": the agent is
    // still at work, so its state stays.
    const bool compacted = stringOf(payload, QStringLiteral("source")) == QLatin1String("compact")
        && m_dict.contains(id);

    // Set before attachRequest() runs, which passes the folder on for the request's detail.
    if (const auto cwd = stringOf(payload, QStringLiteral("cwd")))
        session.cwd = *cwd;
    session.viaHooks = true;
    // prune() ages the session by this time, and publish() sorts by it within a state.
    session.updated = at;
    // An event that names no application or terminal keeps what an earlier one told.
    if (bundle)
        session.bundleId = bundle;
    if (term)
        session.term = term;
    const auto tool = stringOf(payload, QStringLiteral("tool_name"));
    const QJsonValue input = payload.value(QStringLiteral("tool_input"));

    if (event == QLatin1String("SessionStart")) {
        // A "compact" start for a session not in the table counts as a new session.
        if (!compacted) {
            session.state = AgentState::idle;
            session.message = QStringLiteral("Session started");
        }
    } else if (event == QLatin1String("UserPromptSubmit")) {
        session.state = AgentState::working;
        session.message = AgentText::cleanCut(stringOf(payload, QStringLiteral("prompt")).value_or(QString()), 140)
                              .value_or(QStringLiteral("Working…"));
        session.tool.reset();
    } else if (event == QLatin1String("PreToolUse") || event == QLatin1String("PostToolUse")) {
        // PostToolUse counts as work too: the turn lasts until Stop. Either event also ends
        // needsApproval when the question was settled in the terminal.
        session.state = AgentState::working;
        session.message = describe(tool, input);
        session.tool = tool;
    } else if (event == QLatin1String("PermissionRequest")) {
        session.state = AgentState::needsApproval;
        // Codex asks only to run commands, and says so in the words its own approvals use.
        const auto command = AgentText::cleanCut(stringOf(input.toObject(), QStringLiteral("command")).value_or(QString()), 80);
        // For the command "npm test" Codex reads "Wants to run npm test", Claude Code's Bash
        // "Wants to use Bash: npm test". Codex without a usable command takes the second form.
        session.message = kind == AgentKind::codex && command ? QStringLiteral("Wants to run ") + *command
                                                              : QStringLiteral("Wants to use ") + describe(tool, input);
        session.tool = tool;
        attachRequest(session, payload, at, requestId, now, waiter);
    } else if (event == QLatin1String("Notification")) {
        applyNotification(session, previous, payload);
    } else if (event == QLatin1String("Stop")) {
        session.state = AgentState::done;
        session.message = QStringLiteral("Finished. Your turn.");
        session.tool.reset();
        // Each finished turn is news again, even if markSeen() marked an earlier one; unseenDone()
        // skips sessions marked seen.
        session.seen = false;
    }
    commit(session, previous, at, now);
}
