// The Codex, Cursor and OpenCode events as changes of one session.
#include "Agents/AgentStore.h"

#include "Agents/AgentText.h"
#include "Support/Paths.h"

#include <QDir>
#include <QJsonArray>
#include <QSet>

using AgentText::cleanCut;
using AgentText::stringOf;

namespace {

const QString finished = QStringLiteral("Finished. Your turn.");
const QString workingText = QStringLiteral("Working…");

// The message text of a payload member, cleaned and cut at `n`; nothing when missing or blank.
std::optional<QString> cleaned(const QJsonObject& payload, const QString& key, int n)
{
    return cleanCut(stringOf(payload, key).value_or(QString()), n);
}

// The order of the keys is their precedence: the first one that yields a string wins, and the
// later ones aren't looked at.
std::optional<QString> firstString(const QJsonObject& payload, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (auto value = stringOf(payload, QLatin1String(key)))
            return value;
    return std::nullopt;
}

// The first entry of a non-empty list of strings.
std::optional<QString> firstOfStrings(const QJsonValue& value)
{
    // A missing member or one of another type turns into an empty array here, so it ends as
    // nothing too.
    const QJsonArray list = value.toArray();
    if (list.isEmpty())
        return std::nullopt;
    // One entry of another type rejects the whole list, even when the first is a string: ["/a", 3]
    // gives nothing.
    for (const QJsonValue& entry : list)
        if (!entry.isString())
            return std::nullopt;
    return list.first().toString();
}

// The end of a turn, shared by the agents below. It changes only the caller's copy, and a caller
// with better text, such as applyCodex, replaces the message afterwards. Clearing seen makes each
// finish count as new, so it must not run twice for one turn.
void finish(AgentSession& session)
{
    session.state = AgentState::done;
    session.message = finished;
    session.seen = false;
}

// The states that a plain sign of progress may turn into working. needsApproval and waitingInput
// are left out, so that progress reported while a request is open doesn't hide the request.
bool busy(AgentState state)
{
    return state == AgentState::done || state == AgentState::working || state == AgentState::idle;
}

// The patterns of an OpenCode permission request as one line.
std::optional<QString> patternsText(const QJsonValue& patterns)
{
    // Stays empty when the patterns are neither a list nor a string, which gives nothing at the
    // end. A list such as ["git status", "ls"] becomes "git status ls" before the cut.
    QString text;
    if (patterns.isArray()) {
        QStringList words;
        for (const QJsonValue& entry : patterns.toArray()) {
            if (!entry.isString())
                return std::nullopt;
            words << entry.toString();
        }
        text = words.join(QLatin1Char(' '));
    } else if (patterns.isString()) {
        text = patterns.toString();
    }
    return cleanCut(text, 70);
}

// Codex keeps one rollout per thread under sessions/<year>/<month>/<day>/, named with the
// thread's id. Looked for on the days around the event and, for a time-ordered id, around the
// moment the id names, in local time and in UTC.
bool hasOwnRollout(const QString& threadId, const QDateTime& at)
{
    // The id becomes part of a file name pattern below. An empty one would leave
    // "rollout-*.jsonl", which matches the rollout of any thread, and a file name can't hold a
    // slash.
    if (threadId.isEmpty() || threadId.contains(u'/'))
        return false;
    QList<QDateTime> moments{at};
    const QString hex = QString(threadId).remove(u'-');
    // A version 7 UUID has its version as the 13th hex digit and the Unix time in milliseconds in
    // the first 12: 018f00000000 reads as 1713691951104. Twelve hex digits are 48 bits, so the
    // value fits a qint64. Other ids leave only the event's own time to search around.
    if (hex.size() == 32 && hex.at(12) == u'7') {
        bool ok = false;
        const qint64 msecs = hex.left(12).toLongLong(&ok, 16);
        if (ok)
            moments.append(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));
    }
    // The day before each moment is included because a thread started shortly before midnight may
    // report after it. Two moments, two zones and two days make at most eight folders; the set
    // merges those that coincide, so each is listed once.
    QSet<QDate> days;
    for (const QDateTime& moment : std::as_const(moments))
        for (const QDateTime& when : {moment.toUTC(), moment.toLocalTime()})
            days << when.date() << when.date().addDays(-1);
    const QString sessions = Paths::codexHome() + QStringLiteral("/sessions/");
    const QStringList pattern{QStringLiteral("rollout-*") + threadId + QStringLiteral(".jsonl")};
    // A day without a folder lists as empty, so it needs no check of its own.
    for (const QDate& day : std::as_const(days))
        if (!QDir(sessions + day.toString(QStringLiteral("yyyy/MM/dd"))).entryList(pattern, QDir::Files).isEmpty())
            return true;
    return false;
}

} // namespace

// Takes the Codex payloads without a hook_event_name; apply sends the others to applyClaude. The
// changes are made on a copy of the session, which commit receives together with the state it had
// before, so an early return leaves the table as it was.
void AgentStore::applyCodex(const QJsonObject& payload, const QDateTime& at, const std::optional<QString>& bundle,
                            const std::optional<QString>& term, const QDateTime& now)
{
    const QString type = stringOf(payload, QStringLiteral("type")).value_or(QString()).toLower();
    // Payloads that name no thread all share the one row "codex:codex".
    const QString sessionId = firstString(payload, {"thread-id", "thread_id", "session_id", "conversation_id"})
                                  .value_or(QStringLiteral("codex"));
    const QString id = QStringLiteral("codex:") + sessionId;
    // Codex also notifies for threads of its own, such as the one that writes a session's
    // title: they run in no process of their own and keep no rollout. A turn of a thread
    // the table doesn't hold and that left no rollout makes no row.
    if (!m_dict.contains(id) && payload.value(QStringLiteral("input-messages")).isArray()
        && !hasOwnRollout(sessionId, at))
        return;

    AgentSession session = m_dict.value(id, AgentSession::created(AgentKind::codex, sessionId, at));
    const AgentState previous = session.state;
    if (const auto cwd = stringOf(payload, QStringLiteral("cwd")))
        session.cwd = *cwd;
    // Replaced only when the event names one, so a notification without a host keeps what an
    // earlier one gave. The same goes for the folder and the terminal.
    if (bundle)
        session.bundleId = bundle;
    if (term)
        session.term = term;
    session.updated = at;
    // viaHooks stays as it is: between notifications the process scan reads the session's log.

    if (type.contains(QLatin1String("approval")) || type.contains(QLatin1String("permission"))) {
        // Tested before "input", so a type that holds both words counts as a request for approval.
        session.state = AgentState::needsApproval;
        session.message = cleaned(payload, QStringLiteral("message"), 140).value_or(QStringLiteral("Needs approval"));
    } else if (type.contains(QLatin1String("input"))) {
        session.state = AgentState::waitingInput;
        session.message
            = cleaned(payload, QStringLiteral("message"), 140).value_or(QStringLiteral("Waiting for your input"));
    } else {
        // Any other type, a missing one included, ends the turn. finish sets the state and clears
        // seen; its message then gives way to the agent's last words, if there are any.
        finish(session);
        session.message = cleaned(payload, QStringLiteral("last-assistant-message"), 140).value_or(finished);
    }
    commit(session, previous, at, now);
}

void AgentStore::applyCursor(const QJsonObject& payload, const QDateTime& at, const QDateTime& now)
{
    // Unlike Codex there is no shared fallback row: an event without an id is dropped.
    const auto sessionId = firstString(payload, {"conversation_id", "session_id"});
    if (!sessionId)
        return;
    const QString id = QStringLiteral("cursor:") + *sessionId;
    const QString event = stringOf(payload, QStringLiteral("hook_event_name")).value_or(QString());
    // Comes before the background check, so an end removes the row whatever the flag says. Nothing
    // is committed for it.
    if (event == QLatin1String("sessionEnd")) {
        m_dict.remove(id);
        return;
    }
    // Only a JSON true counts; a missing flag or the string "true" lets the event through.
    if (payload.value(QStringLiteral("is_background_agent")) == QJsonValue(true))
        return;

    AgentSession session = m_dict.value(id, AgentSession::created(AgentKind::cursor, *sessionId, at));
    const AgentState previous = session.state;
    if (const auto root = firstOfStrings(payload.value(QStringLiteral("workspace_roots"))))
        session.cwd = *root;
    // The host is fixed, not taken from the event. systemJump opens the session's folder in this
    // same application.
    session.bundleId = cursorBundle();
    session.hostName = QStringLiteral("Cursor");
    session.viaHooks = true;
    session.updated = at;

    const bool fileEdit = event == QLatin1String("afterFileEdit");
    const bool shell = event == QLatin1String("afterShellExecution");
    if (event == QLatin1String("sessionStart")) {
        session.state = AgentState::idle;
        session.message = QStringLiteral("New chat");
    } else if (event == QLatin1String("beforeSubmitPrompt")) {
        const auto prompt = cleaned(payload, QStringLiteral("prompt"), 140);
        session.state = AgentState::working;
        session.message = prompt.value_or(workingText);
        session.tool.reset();
        // The first prompt names the chat and later ones change only the message.
        if (!session.title && prompt)
            session.title = AgentText::prefix(*prompt, 60); // a title carries no "…"
    } else if (event == QLatin1String("postToolUse") || shell || fileEdit
               || event == QLatin1String("afterMCPExecution")) {
        // The payload's own name comes first; the event's name fills in only for shell runs and
        // edits. For other events the tool may stay unset, and describe gets it that way.
        std::optional<QString> tool = stringOf(payload, QStringLiteral("tool_name"));
        if (!tool && shell)
            tool = QStringLiteral("Shell");
        if (!tool && fileEdit)
            tool = QStringLiteral("Edit");
        const auto file = stringOf(payload, QStringLiteral("file_path"));
        const auto command = stringOf(payload, QStringLiteral("command"));
        session.state = AgentState::working;
        // The edit is tried first, so an edit of /src/main.cpp reads "Edited main.cpp" even if the
        // payload also has a command. An edit without a path falls through to the other two forms.
        if (fileEdit && file)
            session.message = QStringLiteral("Edited ") + AgentText::lastPathComponent(*file);
        else if (command)
            session.message = QStringLiteral("Ran ") + AgentText::prefix(*command, 60);
        else
            session.message = describe(tool, payload.value(QStringLiteral("tool_input")));
        session.tool = tool;
    } else if (event == QLatin1String("afterAgentResponse")) {
        // The state is left alone: a response may come in the middle of a turn, and only stop ends
        // it.
        if (const auto text = cleaned(payload, QStringLiteral("text"), 140))
            session.message = *text;
    } else if (event == QLatin1String("stop")) {
        const QString status = stringOf(payload, QStringLiteral("status")).value_or(QString());
        // Only a completed turn goes through finish and asks for attention. Any other status, a
        // missing one included, makes the session idle and leaves seen as it was.
        if (status == QLatin1String("completed")) {
            finish(session);
        } else {
            session.state = AgentState::idle;
            session.message = status == QLatin1String("error") ? QStringLiteral("Stopped with an error")
                                                               : QStringLiteral("Stopped");
        }
        session.tool.reset();
    }
    commit(session, previous, at, now);
}

// The payload holds what happened in the session; the enclosing event holds the process id and a
// fallback for the folder. A session is first matched to the rows already in the table, then
// changed by the event's type and committed.
void AgentStore::applyOpenCode(const QJsonObject& payload, const QJsonObject& event, const QDateTime& at,
                               const QDateTime& now)
{
    const QString type = stringOf(payload, QStringLiteral("type")).value_or(QString());
    const QJsonObject info = payload.value(QStringLiteral("info")).toObject();
    if (!stringOf(info, QStringLiteral("parentID")).value_or(QString()).isEmpty())
        return; // a child session (a sub-agent) belongs to its parent's
    const QString sessionId = stringOf(payload, QStringLiteral("sessionID")).value_or(QString());
    if (sessionId.isEmpty())
        return;
    const QString id = QStringLiteral("opencode:") + sessionId;
    if (type == QLatin1String("session.deleted")) {
        m_dict.remove(id);
        return;
    }

    std::optional<qint32> pid;
    if (event.value(QStringLiteral("pid")).isDouble())
        pid = qint32(event.value(QStringLiteral("pid")).toDouble());
    // The session's own folder wins over the one in the enclosing event; it's empty when neither
    // is given.
    const QString folder = stringOf(info, QStringLiteral("directory"))
                               .value_or(stringOf(event, QStringLiteral("directory")).value_or(QString()));

    AgentSession session;
    if (m_dict.contains(id)) {
        session = m_dict.value(id);
    } else {
        session = AgentSession::created(AgentKind::opencode, sessionId, at);
        session.cwd = folder;
        // The session the process scan made for this OpenCode process before it reported.
        for (auto it = m_dict.begin(); it != m_dict.end(); ++it) {
            const AgentSession& other = *it;
            if (other.kind != AgentKind::opencode || other.id == id)
                continue;
            // A match is the same process, or a row no hook has reported for in the same folder.
            // The test of pid keeps two unset ids from counting as equal. With pid 410 reported, a
            // row holding 410 matches whatever its folder.
            if ((pid && other.pid == pid) || (!other.viaHooks && other.cwd == folder)) {
                session.pid = other.pid;
                session.bundleId = other.bundleId;
                session.hostName = other.hostName;
                session.branch = other.branch;
                // The fields are copied before this because `other` refers into the table and is
                // gone after the erase. The loop ends here, so the iterator isn't used again.
                m_dict.erase(it);
                break;
            }
        }
    }
    // Runs for known sessions too: when process 410 moves from session A to session B, the row of
    // A goes.
    if (pid) {
        // One OpenCode process shows as one session: the one it last reported.
        for (auto it = m_dict.begin(); it != m_dict.end();) {
            if (it->kind == AgentKind::opencode && it->id != id && it->pid == pid)
                it = m_dict.erase(it);
            else
                ++it;
        }
        session.pid = pid;
    }

    // For a session just made this is its initial state; only the process, host and branch come
    // from the scanned row.
    const AgentState previous = session.state;
    session.viaHooks = true;
    session.updated = at;
    if (!folder.isEmpty())
        session.cwd = folder;
    // A title that begins with "New session" is taken as a placeholder, so it never replaces a
    // real one.
    if (const auto title = stringOf(info, QStringLiteral("title")); title && !title->startsWith(QLatin1String("New session")))
        if (const auto text = cleanCut(*title, 60))
            session.title = text;

    const QString status = stringOf(payload, QStringLiteral("status")).value_or(QString());
    if (type == QLatin1String("session.status") && (status == QLatin1String("busy") || status == QLatin1String("retry"))) {
        // An open permission or question stays on show until its reply arrives, even if the
        // session reports itself busy meanwhile.
        if (busy(previous)) {
            session.state = AgentState::working;
            session.message = workingText;
        }
    } else if (type == QLatin1String("session.status") && status == QLatin1String("idle")) {
        // Both idle events may follow one turn. From working, the first makes the session done and
        // the second then finds done, so finish runs once.
        if (previous == AgentState::working)
            finish(session);
    } else if (type == QLatin1String("session.idle")) {
        // Wider than the idle status above: this also closes an open request. A session already
        // idle after an error or an interruption keeps that message instead of turning into a
        // finished one.
        if (previous != AgentState::done && previous != AgentState::idle)
            finish(session);
    } else if (type == QLatin1String("tool.running")) {
        if (busy(previous)) {
            session.state = AgentState::working;
            session.message = QStringLiteral("Running ")
                + stringOf(payload, QStringLiteral("tool")).value_or(QStringLiteral("a tool"));
        }
    } else if (type == QLatin1String("permission.asked")) {
        session.state = AgentState::needsApproval;
        session.message = QStringLiteral("Wants to use ")
            + stringOf(payload, QStringLiteral("permission")).value_or(QStringLiteral("a tool"));
        // With the permission "bash" and the pattern "git status" the line reads "Wants to use
        // bash: git status".
        if (const auto patterns = patternsText(payload.value(QStringLiteral("patterns"))))
            session.message += QStringLiteral(": ") + *patterns;
    } else if (type == QLatin1String("question.asked")) {
        session.state = AgentState::waitingInput;
        const auto question = cleaned(payload, QStringLiteral("question"), 90);
        session.message = question ? QStringLiteral("Asks: ") + *question : QStringLiteral("Asked you a question");
    } else if (type == QLatin1String("permission.replied") || type == QLatin1String("question.replied")
               || type == QLatin1String("question.rejected")) {
        // Set whatever the state was: this is what releases a session from needsApproval or
        // waitingInput, so that progress events count again. A rejected question also lets the
        // turn go on.
        session.state = AgentState::working;
        session.message = workingText;
    } else if (type == QLatin1String("session.error")) {
        session.state = AgentState::idle;
        session.message = QStringLiteral("Stopped with an error");
    } else if (type == QLatin1String("session.execution.interrupted")) {
        session.state = AgentState::idle;
        session.message = QStringLiteral("Interrupted");
    }
    // Reached for unknown types as well, so a new title, folder or process id is kept even when
    // the state doesn't change.
    commit(session, previous, at, now);
}
