// The transcript readers: last activity from a transcript's tail, titles read incrementally,
// Claude Code's session registry and project folders, Codex rollout names and folders, and the
// git branch of a working folder.
#include "Agents/ProcessScanner.h"
#include "TestHome.h"

#include <QJsonDocument>
#include <QProcess>

using Activity = ProcessScanner::Activity;
using Kind = Activity::Kind;
// QTest::addColumn and QFETCH pass values through QVariant, which needs these types declared.
Q_DECLARE_METATYPE(std::optional<Activity>)
Q_DECLARE_METATYPE(Activity)

namespace {

QString fixture(const char* name) { return TestPaths::fixture("/agents/") + QLatin1String(name); }

// Makes the parent folders first, so tests can name deep paths directly, and replaces what the
// file held. The file is closed on return, so a reader sees all the data. A failed QVERIFY marks
// the test as failed but returns only from this helper.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Keeps the bytes already there, which is what the incremental title reader expects of a growing
// transcript. The folder has to exist.
void appendFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write(data);
}

// Compact JSON holds no raw line break, since those inside strings are escaped, so the added one
// ends the record.
QByteArray line(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'; }

// Builds one transcript record, with the type used for the message's role as well. The content may
// be plain text or an array of blocks. Without a stamp the "timestamp" key is left out, not
// written empty, which the test of undated lines relies on.
QJsonObject claudeLine(const char* type, const QJsonValue& content, const QString& stamp = {})
{
    QJsonObject o{{"type", type}, {"message", QJsonObject{{"role", type}, {"content", content}}}};
    if (!stamp.isEmpty())
        o.insert("timestamp", stamp);
    return o;
}

// Wraps a payload in a record with a fixed stamp. The record has no type of its own, so only the
// payload's type can decide the activity.
QJsonObject codexLine(const QJsonObject& payload) { return {{"timestamp", "2026-01-05T09:00:00Z"}, {"payload", payload}}; }

} // namespace

// The tests go from small to large: first one parsed line at a time, then whole files through
// lastActivity, then titles, the registry, project folders and git folders. Most of the readers
// are static and keep nothing between calls. Titles, the registry and transcript lookup go through
// a ProcessScanner object, which for titles remembers what it has read of each file.
class TestTranscripts : public QObject {
    Q_OBJECT

    QString m_dir;

private slots:
    // Runs before each test function and data row. The .claude folder of the test home goes too,
    // so registry and project files can't carry over.
    void init()
    {
        m_dir = TestHome::path() + "/t";
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        QDir(TestHome::path() + "/.claude").removeRecursively();
    }

    void claudeActivityOfOneLine_data()
    {
        QTest::addColumn<QJsonObject>("line");
        QTest::addColumn<std::optional<Activity>>("expected");
        const QJsonObject text{{"type", "text"}, {"text", "hi"}};
        const QJsonObject bash{{"type", "tool_use"}, {"name", "Bash"}};
        // The tool call after the text decides. The text alone would count as a reply, as the
        // "only text" row shows.
        QTest::newRow("text then Bash") << claudeLine("assistant", QJsonArray{text, bash}) << std::optional(Activity::tool("Bash"));
        // What a question about the tool shows of it.
        const auto use = [](const char* name, const QJsonObject& input) {
            return claudeLine("assistant", QJsonArray{QJsonObject{{"type", "tool_use"}, {"name", name}, {"input", input}}});
        };
        // A path below the home folder is shown with ~, so the expected text doesn't depend on
        // where the test home lies.
        QTest::newRow("a read, its path") << use("Read", {{"file_path", TestHome::path() + "/notes.txt"}})
                                          << std::optional(Activity::tool("Read", "Read ~/notes.txt"));
        // Each run of white space becomes one space: both the double space and the line break in
        // the query are folded.
        QTest::newRow("a search, its words") << use("WebSearch", {{"query", "qt  6.4\nrelease"}})
                                             << std::optional(Activity::tool("WebSearch", "WebSearch qt 6.4 release"));
        // For an MCP tool the "mcp__" prefix goes and the next double underscore becomes a slash.
        // An empty input adds nothing after the name.
        QTest::newRow("an MCP tool without arguments") << use("mcp__fs__list", {})
                                                       << std::optional(Activity::tool("mcp__fs__list", "fs/list"));
        // The arguments are 110 characters of compact JSON: 8 before the x's, 100 x's and 2 after.
        // They are cut to 60, which leaves 52 x's, and then the ellipsis is added. The tool's name
        // in front doesn't count towards the 60.
        QTest::newRow("an MCP tool's arguments, cut short")
            << use("mcp__db__query", {{"sql", QString(100, 'x')}})
            << std::optional(Activity::tool("mcp__db__query", "db/query " + QString::fromUtf8(QJsonDocument(QJsonObject{{"sql", QString(100, 'x')}}).toJson(QJsonDocument::Compact)).left(60) + "…"));
        // A tool without a display form of its own shows its name and its raw JSON input.
        QTest::newRow("another tool's arguments") << use("TodoWrite", {{"todos", QJsonArray{}}})
                                                  << std::optional(Activity::tool("TodoWrite", R"(TodoWrite {"todos":[]})"));
        QTest::newRow("a tool with nothing to show") << use("ExitPlanMode", {}) << std::optional(Activity::tool("ExitPlanMode"));
        QTest::newRow("tool without name") << claudeLine("assistant", QJsonArray{QJsonObject{{"type", "tool_use"}}})
                                           << std::optional(Activity::tool("a tool"));
        QTest::newRow("only text") << claudeLine("assistant", QJsonArray{text}) << std::optional(Activity::of(Kind::replied));
        // An assistant line with no blocks yet says that a reply has begun but not what it is, so
        // it counts as thinking.
        QTest::newRow("no blocks") << claudeLine("assistant", QJsonArray{}) << std::optional(Activity::of(Kind::thinking));
        QTest::newRow("interrupted") << claudeLine("user", "[Request interrupted by user]")
                                     << std::optional(Activity::of(Kind::interrupted));
        // A tool result is recorded as a user line, yet it means the assistant has its answer and
        // is working on.
        QTest::newRow("tool result") << claudeLine("user", QJsonArray{QJsonObject{{"type", "tool_result"}}})
                                     << std::optional(Activity::of(Kind::thinking));
        QTest::newRow("prompt") << claudeLine("user", "do it") << std::optional(Activity::of(Kind::thinking));
        // No activity means that the line decides nothing and an earlier one may. The leading
        // spaces must not hide the tag.
        QTest::newRow("command") << claudeLine("user", "  <command-name>/cost</command-name>") << std::optional<Activity>();
        QTest::newRow("caveat") << claudeLine("user", "Caveat: x") << std::optional<Activity>();
        QTest::newRow("empty prompt") << claudeLine("user", "  ") << std::optional<Activity>();
        // The same line without the flag would count as a reply, so the flag alone makes the
        // difference. The meta row below does the same with a plain prompt.
        QJsonObject side = claudeLine("assistant", QJsonArray{text});
        side.insert("isSidechain", true);
        QTest::newRow("sidechain") << side << std::optional<Activity>();
        QJsonObject meta = claudeLine("user", "do it");
        meta.insert("isMeta", true);
        QTest::newRow("meta") << meta << std::optional<Activity>();
        QTest::newRow("summary type") << QJsonObject{{"type", "summary"}, {"summary", "x"}} << std::optional<Activity>();
        QTest::newRow("message not object") << QJsonObject{{"type", "user"}, {"message", "x"}} << std::optional<Activity>();
    }

    void claudeActivityOfOneLine()
    {
        QFETCH(QJsonObject, line);
        QFETCH(std::optional<Activity>, expected);
        QCOMPARE(ProcessScanner::claudeActivity(line), expected);
    }

    void codexActivityOfOneLine_data()
    {
        // The column holds just the payload; the test wraps it in a record with codexLine.
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<std::optional<Activity>>("expected");
        // The words of the command are joined with spaces to form the text of the question.
        QTest::newRow("git push") << QJsonObject{{"type", "exec_approval_request"}, {"command", QJsonArray{"git", "push"}}}
                                  << std::optional(Activity::approval("git push"));
        // The type is matched without regard to case and by the word it contains. With no command
        // given, the reason is shown.
        QTest::newRow("approval reason") << QJsonObject{{"type", "Apply_Patch_Approval"}, {"reason", "write files"}}
                                         << std::optional(Activity::approval("write files"));
        QTest::newRow("bare approval") << QJsonObject{{"type", "approval"}} << std::optional(Activity::approval("a command"));
        QTest::newRow("aborted") << QJsonObject{{"type", "turn_aborted"}} << std::optional(Activity::of(Kind::interrupted));
        QTest::newRow("interrupt") << QJsonObject{{"type", "user_interrupt"}} << std::optional(Activity::of(Kind::interrupted));
        QTest::newRow("complete") << QJsonObject{{"type", "task_complete"}} << std::optional(Activity::of(Kind::finished));
        QTest::newRow("reasoning") << QJsonObject{{"type", "agent_reasoning"}} << std::optional(Activity::of(Kind::thinking));
        QTest::newRow("named tool") << QJsonObject{{"type", "function_call"}, {"name", "shell"}}
                                    << std::optional(Activity::tool("shell"));
        // A command that has begun counts as a tool call even without a name, under the stand-by
        // text "a command".
        QTest::newRow("unnamed tool") << QJsonObject{{"type", "exec_command_begin"}} << std::optional(Activity::tool("a command"));
        QTest::newRow("the assistant's message") << QJsonObject{{"type", "message"}, {"role", "assistant"}}
                                                 << std::optional(Activity::of(Kind::replied));
        // A commentary comes in the middle of a turn, so unlike other assistant messages it must
        // not count as the reply.
        QTest::newRow("a commentary between calls")
            << QJsonObject{{"type", "message"}, {"role", "assistant"}, {"phase", "commentary"}} << std::optional<Activity>();
        QTest::newRow("the user's message") << QJsonObject{{"type", "message"}, {"role", "user"}} << std::optional<Activity>();
        QTest::newRow("other") << QJsonObject{{"type", "token_count"}} << std::optional<Activity>();
        QTest::newRow("no type") << QJsonObject{{"name", "x"}} << std::optional<Activity>();
    }

    void codexActivityOfOneLine()
    {
        QFETCH(QJsonObject, payload);
        QFETCH(std::optional<Activity>, expected);
        QCOMPARE(ProcessScanner::codexActivity(codexLine(payload)), expected);
    }

    // A call without its result that stood past the wait asks the user, whatever the tool, where
    // nothing runs for it: Claude Code's calls (a sub-agent never asks) and Codex's (a command
    // asks at once, another tool once it stood as long).
    void unansweredCallsAsk_data()
    {
        // The kind travels as an int, which QVariant already knows, and is cast back in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<Activity>("call");
        QTest::addColumn<int>("stood"); // milliseconds since the call
        QTest::addColumn<std::optional<Activity>>("expected");
        const int claude = int(AgentKind::claude), codex = int(AgentKind::codex);
        const Activity fetch = Activity::tool("WebFetch", "WebFetch https://example.org");
        const Activity mcp = Activity::tool("mcp__probe__stamp", R"(probe/stamp {"text":"hi"})");
        const Activity read = Activity::tool("Read", "Read /etc/hosts");
        const Activity task = Activity::tool("Task", "Task {}");
        // The question takes over the call's descriptive text. At 5000 ms the wait is over; at
        // 1000 ms, in the next row, the call is returned unchanged.
        QTest::newRow("Claude Code, a fetch") << claude << fetch << 5000 << std::optional(Activity::approval("WebFetch https://example.org"));
        QTest::newRow("Claude Code, a fetch just called") << claude << fetch << 1000 << std::optional(fetch);
        QTest::newRow("Claude Code, an MCP tool") << claude << mcp << 5000 << std::optional(Activity::approval(R"(probe/stamp {"text":"hi"})"));
        QTest::newRow("Claude Code, a read") << claude << read << 5000 << std::optional(Activity::approval("Read /etc/hosts"));
        // Even after a minute a sub-agent's call stays a call, since it may simply be working for
        // long.
        QTest::newRow("Claude Code, a sub-agent") << claude << task << 60000 << std::optional(task);
        // This call has no descriptive text, so the question shows the tool's name instead.
        QTest::newRow("Codex, an MCP tool") << codex << Activity::tool("probe__stamp") << 5000 << std::optional(Activity::approval("probe__stamp"));
        QTest::newRow("Codex, a patch just called") << codex << Activity::tool("apply_patch") << 1000 << std::optional(Activity::tool("apply_patch"));
        // A command asks at 1000 ms already, where the patch above is still just a call.
        QTest::newRow("Codex, a command") << codex << Activity::calling("shell", "git push") << 1000 << std::optional(Activity::approval("git push"));
    }

    void unansweredCallsAsk()
    {
        QFETCH(int, kind);
        QFETCH(Activity, call);
        QFETCH(int, stood);
        QFETCH(std::optional<Activity>, expected);
        // A process that runs nothing for the call.
        QProcess agent;
        // A live process without children stands in for the agent, so nothing can be taken for the
        // call still running. Its 60 seconds outlast the test.
        agent.start("sleep", {"60"});
        QVERIFY(agent.waitForStarted());
        // The clock is set ten seconds ahead, so a call that stood 5000 ms is dated about five
        // seconds after the process started and not before it.
        const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(10);
        const QDateTime at = now.addMSecs(-stood);
        const qint32 pid = qint32(agent.processId());
        if (AgentKind(kind) == AgentKind::claude)
            QCOMPARE(ProcessScanner::settleClaudeCall(call, at, pid, now), expected);
        else
            QCOMPARE(ProcessScanner::settleCall(call, at, pid, 0, {}, now), expected);
        // A failed comparison returns before this point; the QProcess destructor then ends the
        // process.
        agent.kill();
        agent.waitForFinished();
    }

    void lastActivityReadsTheTail()
    {
        // The fixtures hold meta, command, broken and sidechain lines that never decide.
        auto [claude, claudeAt] = ProcessScanner::lastActivity(fixture("claude-session.jsonl"), AgentKind::claude);
        QCOMPARE(claude, Activity::of(Kind::replied));
        QCOMPARE(claudeAt, QDateTime::fromString("2026-01-05T10:00:07.250Z", Qt::ISODateWithMs));
        auto [codex, codexAt] = ProcessScanner::lastActivity(fixture("codex-rollout.jsonl"), AgentKind::codex);
        QCOMPARE(codex, Activity::approval("git push"));
        QCOMPARE(codexAt, QDateTime::fromString("2026-01-05T09:00:05Z", Qt::ISODate));

        // A stamp without fraction gives a time; no stamp gives none; unreadable gives nothing.
        const QString path = m_dir + "/a.jsonl";
        writeFile(path, line(claudeLine("user", "go", "2026-01-05T10:00:00Z")));
        QCOMPARE(ProcessScanner::lastActivity(path, AgentKind::claude).second,
                 QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC));
        // A line without a stamp still gives its activity. Only the time is missing, and callers
        // have to expect one without the other.
        writeFile(path, line(claudeLine("user", "go")));
        QCOMPARE(ProcessScanner::lastActivity(path, AgentKind::claude),
                 std::make_pair(std::optional(Activity::of(Kind::thinking)), std::optional<QDateTime>()));
        QCOMPARE(ProcessScanner::lastActivity(m_dir + "/missing.jsonl", AgentKind::claude).first, std::nullopt);
    }

    // Older Codex records no turn's start or end: its turn ends with the assistant's message, and
    // a response's calls are written only once they ran, after the response's token count. Where
    // turns are recorded, a message ends nothing by itself.
    void codexRolloutOfEachVersion_data()
    {
        // The named fixtures are joined in order into one rollout, and the bytes in "more" follow
        // them, as if Codex had gone on writing.
        QTest::addColumn<QStringList>("fixtures");
        QTest::addColumn<QByteArray>("more");
        QTest::addColumn<std::optional<Activity>>("expected");
        const QStringList older{"codex-0.63-turn.jsonl"};
        const QStringList asking{"codex-0.63-turn.jsonl", "codex-0.63-next-turn-asks.jsonl"};
        const QStringList recorded{"codex-approval-waiting.jsonl", "codex-approval-answered.jsonl"};
        // The call and its output arrive together, after the command ran. A reader that stopped at
        // the call would report it as still out; the output after it means the model is thinking
        // again.
        const QByteArray ran = line(QJsonObject{{"type", "response_item"}, {"payload", QJsonObject{{"type", "function_call"}, {"name", "shell_command"}, {"arguments", "{\"command\":\"rm -rf build\"}"}}}})
            + line(QJsonObject{{"type", "response_item"}, {"payload", QJsonObject{{"type", "function_call_output"}, {"output", "Exit code: 0"}}}});
        const QByteArray message = line(QJsonObject{{"type", "response_item"}, {"payload", QJsonObject{{"type", "message"}, {"role", "assistant"}, {"content", QJsonArray{QJsonObject{{"type", "output_text"}, {"text", "Looking further."}}}}}}});
        QTest::newRow("older, the turn ended") << older << QByteArray() << std::optional(Activity::of(Kind::replied));
        // The call itself is not recorded yet, so both its name and its text are the general "a
        // command".
        QTest::newRow("older, a call out") << asking << QByteArray()
                                           << std::optional(Activity::calling("a command", "a command"));
        QTest::newRow("older, the call ran") << asking << ran << std::optional(Activity::of(Kind::thinking));
        QTest::newRow("older, interrupted while asking")
            << asking << line(QJsonObject{{"type", "event_msg"}, {"payload", QJsonObject{{"type", "turn_aborted"}, {"reason", "interrupted"}}}})
            << std::optional(Activity::of(Kind::interrupted));
        // The same kind of message that ends an older turn leaves this one open, because here
        // task_complete is what ends a turn.
        QTest::newRow("recorded turns, a message in the turn") << recorded << message
                                                               << std::optional(Activity::of(Kind::thinking));
        QTest::newRow("recorded turns, the turn complete")
            << recorded << message + line(QJsonObject{{"type", "event_msg"}, {"payload", QJsonObject{{"type", "task_complete"}}}})
            << std::optional(Activity::of(Kind::finished));
    }

    void codexRolloutOfEachVersion()
    {
        QFETCH(QStringList, fixtures);
        QFETCH(QByteArray, more);
        QFETCH(std::optional<Activity>, expected);
        QByteArray data;
        // Nothing is put between the pieces, so each fixture has to end with its own line break,
        // or two records would run together.
        for (const QString& name : fixtures) {
            QFile file(fixture(name.toUtf8().constData()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            data += file.readAll();
        }
        const QString path = m_dir + "/rollout.jsonl";
        writeFile(path, data + more);
        QCOMPARE(ProcessScanner::lastActivity(path, AgentKind::codex).first, expected);
    }

    void lastActivityDropsTheCutFirstLine()
    {
        // Over 64 KiB: a line cut by the window must not decide.
        const QString path = m_dir + "/big.jsonl";
        // One short whole line of 98 bytes that names Read. The three tool names, Read, Edit and
        // Write, tell which line decided.
        const QByteArray filler = line(claudeLine("assistant", QJsonArray{QJsonObject{{"type", "tool_use"}, {"name", "Read"}}}));
        // Make the cut fall inside one very long assistant line that names Edit.
        const QByteArray longTool = line(claudeLine("assistant", QJsonArray{QJsonObject{{"type", "tool_use"}, {"name", "Edit"}, {"pad", QString(66000, u'y')}}}));
        writeFile(path, longTool + filler);
        QVERIFY(QFileInfo(path).size() > 65536);
        QCOMPARE(ProcessScanner::lastActivity(path, AgentKind::claude).first, Activity::tool("Read"));
        // This line, with 60000 bytes of padding, fits into the window whole. The hundred short
        // lines before it add 9800 bytes, which takes the file over 64 KiB, so the cut falls among
        // them and the long line still decides.
        const QByteArray wholeTool = line(claudeLine("assistant", QJsonArray{QJsonObject{{"type", "tool_use"}, {"name", "Write"}, {"pad", QString(60000, u'y')}}}));
        writeFile(path, filler.repeated(100) + wholeTool);
        QVERIFY(QFileInfo(path).size() > 65536);
        QCOMPARE(ProcessScanner::lastActivity(path, AgentKind::claude).first, Activity::tool("Write"));
        writeFile(path, longTool);
        // Only one line, and it is cut: nothing decides.
        QCOMPARE(ProcessScanner::lastActivity(path, AgentKind::claude).first, std::nullopt);
    }

    void titlesFollowPrecedenceAndReadOnce()
    {
        // One scanner serves all the steps, because it keeps the titles found so far and how far
        // it has read. The order of the steps matters: each one builds on the texts left by those
        // before it.
        ProcessScanner scanner;
        const QString path = m_dir + "/c.jsonl";
        QFile::copy(fixture("claude-session.jsonl"), path);
        // A copy takes over the permissions of the fixture, which may be read-only. Without this,
        // appending could fail.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(scanner.title(path, AgentKind::claude), QString("Fix the flaky login test please"));
        // A summary ranks above the first prompt, and a custom title ranks above both.
        appendFile(path, line({{"type", "summary"}, {"summary", "Login test fix"}}));
        QCOMPARE(scanner.title(path, AgentKind::claude), QString("Login test fix"));
        // A title of nothing but white space counts as none, so the summary stays.
        appendFile(path, line({{"type", "custom-title"}, {"customTitle", "\n"}}));
        QCOMPARE(scanner.title(path, AgentKind::claude), QString("Login test fix"));
        // 61 characters are one too many: 60 are kept and the ellipsis is added. The next title
        // has exactly 60 and stays whole.
        appendFile(path, line({{"type", "custom-title"}, {"customTitle", QString(61, u'a')}}));
        QCOMPARE(scanner.title(path, AgentKind::claude), QString(60, u'a') + "…");
        // A custom title may also stand under "title", and a later one replaces the earlier.
        appendFile(path, line({{"type", "custom-title"}, {"title", QString(60, u'b')}}));
        QCOMPARE(scanner.title(path, AgentKind::claude), QString(60, u'b'));
        // A later first prompt never replaces the first one; the texts stay when the file shrinks.
        writeFile(path, line(claudeLine("user", "Another prompt")));
        QCOMPARE(scanner.title(path, AgentKind::claude), QString(60, u'b'));

        const QString rollout = m_dir + "/r.jsonl";
        QFile::copy(fixture("codex-rollout.jsonl"), rollout);
        QFile(rollout).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(scanner.title(rollout, AgentKind::codex), QString("Add a dark mode toggle to the settings page"));
        // For Codex, the name given to a thread ranks above the first prompt.
        appendFile(rollout, line(codexLine({{"type", "thread_renamed"}, {"thread_name", "Dark mode"}})));
        QCOMPARE(scanner.title(rollout, AgentKind::codex), QString("Dark mode"));
    }

    void realPrompts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("real");
        QTest::newRow("prompt") << "fix it" << true;
        // The text is trimmed before it is judged. A slash command alone is no prompt, but with
        // words after it, as in the next row, it says what the user wants.
        QTest::newRow("bare slash command") << " /init " << false;
        QTest::newRow("slash command with words") << "/review the last commit" << true;
        QTest::newRow("tag") << "<command-name>" << false;
        QTest::newRow("caveat") << "Caveat: x" << false;
        QTest::newRow("interrupted") << "[Request interrupted by user]" << false;
        QTest::newRow("agents file") << "# AGENTS.md instructions" << false;
        QTest::newRow("blank") << " \n " << false;
    }

    void realPrompts()
    {
        QFETCH(QString, text);
        QFETCH(bool, real);
        QCOMPARE(ProcessScanner::isRealPrompt(text), real);
    }

    void claudeRegistryAndProjects()
    {
        ProcessScanner scanner;
        const QString claude = TestHome::path() + "/.claude";
        const QString config = TestHome::path() + "/.config/claude";
        const QString uuid = "0a1b2c3d-4e5f-6789-abcd-ef0123456789";
        // Registry files are named after the process id, and both configuration folders are
        // searched for them.
        writeFile(claude + "/sessions/100.json", R"({"pid":100,"sessionId":"abc-session"})");
        // An empty id counts as missing, so the search goes on to the second folder. The file
        // there has no known key for the id, but a value that is a bare UUID is accepted under
        // another key.
        writeFile(claude + "/sessions/101.json", R"({"pid":101,"session_id":""})");
        writeFile(config + "/sessions/101.json", R"({"other":")" + uuid.toUtf8() + R"("})");
        // Here the UUID is only part of a longer text, so it is not taken for an id.
        writeFile(claude + "/sessions/102.json", R"({"name":"x )" + uuid.toUtf8() + R"("})");
        writeFile(claude + "/sessions/103.json", "not json");
        QCOMPARE(scanner.claudeRegistrySessionId(100), QString("abc-session"));
        QCOMPARE(scanner.claudeRegistrySessionId(101), uuid); // the second folder's bare UUID
        QCOMPARE(scanner.claudeRegistrySessionId(102), std::nullopt);
        QCOMPARE(scanner.claudeRegistrySessionId(103), std::nullopt);
        QCOMPARE(scanner.claudeRegistrySessionId(104), std::nullopt);
        // Versions that write their status say whether they wait for a permission answer.
        writeFile(claude + "/sessions/105.json", R"({"pid":105,"sessionId":"s5","status":"waiting","waitingFor":"permission prompt"})");
        writeFile(claude + "/sessions/106.json", R"({"pid":106,"sessionId":"s6","status":"busy"})");
        writeFile(claude + "/sessions/107.json", R"({"pid":107,"sessionId":"s7","status":"waiting","waitingFor":"input"})");
        QCOMPARE(scanner.claudeRegistry(105).sessionId, QString("s5"));
        // The answer has three states: true when waiting for a permission prompt, false when the
        // status says anything else, as for 106 and 107, and empty when the file has no status, as
        // for 100.
        QCOMPARE(scanner.claudeRegistry(105).asking, true);
        QCOMPARE(scanner.claudeRegistry(106).sessionId, QString("s6"));
        QCOMPARE(scanner.claudeRegistry(106).asking, false);
        QCOMPARE(scanner.claudeRegistry(106).status, QString("busy"));
        QCOMPARE(scanner.claudeRegistry(107).asking, false);
        QCOMPARE(scanner.claudeRegistry(100).asking, std::nullopt);

        // The transcript lies only in the second configuration folder, so finding it shows that
        // both are searched. The id alone is enough, without the project's folder.
        writeFile(config + "/projects/-home-dev-app/abc-session.jsonl", "{}\n");
        QCOMPARE(scanner.claudeTranscript("abc-session"), config + "/projects/-home-dev-app/abc-session.jsonl");
        QCOMPARE(scanner.claudeTranscript("../abc-session"), std::nullopt);
        QCOMPARE(scanner.claudeTranscript("none"), std::nullopt);

        // The newest transcript of a folder's project, only under three hours old.
        const QString project = claude + "/projects/-home-dev-my-app";
        writeFile(project + "/old.jsonl", "{}\n");
        writeFile(project + "/new.jsonl", "{}\n");
        writeFile(project + "/notes.txt", "x");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QFile old(project + "/old.jsonl");
        QVERIFY(old.open(QIODevice::ReadWrite));
        // Both transcripts were written moments apart, so one is set ten minutes back to make the
        // order certain. Qt needs the file open to set its time.
        QVERIFY(old.setFileTime(now.addSecs(-600), QFileDevice::FileModificationTime));
        old.close();
        QCOMPARE(ProcessScanner::newestClaudeTranscript("/home/dev/my.app", now), project + "/new.jsonl");
        // The file was written before "now" was taken, so 10800 seconds later it is at least three
        // hours old and no longer counts.
        QCOMPARE(ProcessScanner::newestClaudeTranscript("/home/dev/my.app", now.addSecs(10800)), std::nullopt);
    }

    void codexRollouts()
    {
        // The id is the UUID at the end of the name, after the time stamp, although the stamp has
        // dashes too. A name without a UUID, as in the next check, is used whole.
        QCOMPARE(ProcessScanner::codexSessionId("/x/sessions/2026/01/05/rollout-2026-01-05T09-00-00-0199a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b.jsonl"),
                 QString("0199a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b"));
        QCOMPARE(ProcessScanner::codexSessionId("/x/sessions/short-name.jsonl"), QString("short-name"));
        QCOMPARE(ProcessScanner::codexCwd(fixture("codex-rollout.jsonl")), QString("/home/dev/shop"));
        const QString top = m_dir + "/top.jsonl";
        // The blank first line has to be skipped, and the folder is found at the top level when
        // the payload has none.
        writeFile(top, "\n{\"cwd\":\"/srv/top\",\"payload\":{\"id\":1}}\n");
        QCOMPARE(ProcessScanner::codexCwd(top), QString("/srv/top"));
        // An array is valid JSON but not a record, so there is no folder to report.
        writeFile(top, "[1]\n");
        QCOMPARE(ProcessScanner::codexCwd(top), std::nullopt);
    }

    void gitBranches()
    {
        const QString repo = m_dir + "/repo";
        // The branch is all that follows refs/heads/, so the slash in its name has to stay.
        writeFile(repo + "/.git/HEAD", "ref: refs/heads/feature/login\n");
        QDir().mkpath(repo + "/a/b/c/d/e/f/g/h/i/j/k/l");
        QCOMPARE(ProcessScanner::gitBranch(repo), QString("feature/login"));
        // The search counts the starting folder as the first: k up to a are eleven folders, and
        // the repository is the twelfth and last one looked at. Starting one level deeper, at l,
        // it would be the thirteenth.
        QCOMPARE(ProcessScanner::gitBranch(repo + "/a/b/c/d/e/f/g/h/i/j/k"), QString("feature/login")); // 12th folder
        QCOMPARE(ProcessScanner::gitBranch(repo + "/a/b/c/d/e/f/g/h/i/j/k/l"), std::nullopt); // 13 levels
        QCOMPARE(ProcessScanner::gitBranch(QString()), std::nullopt);

        // A worktree: ".git" is a file naming the real git folder relative to the folder.
        const QString tree = m_dir + "/wt";
        // The path is taken relative to the folder that holds the .git file:
        // wt/../repo/.git/worktrees/wt is the folder whose HEAD is written next.
        writeFile(tree + "/.git", "gitdir: ../repo/.git/worktrees/wt\n");
        // HEAD holds a commit and no ref when no branch is checked out. Its first seven characters
        // are shown in place of a branch.
        writeFile(repo + "/.git/worktrees/wt/HEAD", "3f5e9a1c0b7d2e4f6a8b9c0d1e2f3a4b5c6d7e8f\n");
        QCOMPARE(ProcessScanner::gitBranch(tree), QString("3f5e9a1")); // detached
        // A .git file that names no git folder gives no branch.
        writeFile(tree + "/.git", "garbage");
        QCOMPARE(ProcessScanner::gitBranch(tree), std::nullopt);
    }
};

HALVANE_TEST_MAIN(TestTranscripts)
#include "tst_transcripts.moc"
