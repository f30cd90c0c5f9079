// Claude Code's hook events as session changes, and the one-line tool descriptions.
#include "Agents/AgentStore.h"
#include "SpoolFixture.h"
#include "TestHome.h"

using namespace SpoolFixture;

// Feeds Claude Code hook payloads through the spool fixture into an AgentStore and checks the
// session that results: its state, message, tool, times and seen flag. Most tests go through
// send(), which writes one event and has the store process it at once, so consecutive calls act as
// a conversation in order. Two data tables carry most cases: one maps an event, optionally after
// an earlier one, to a whole session row, and the other checks the text made for a tool call.
// Tests that need their own envelope or session id call write() themselves.
class TestClaudeEvents : public QObject {
    Q_OBJECT

    int m_micros = 0;

    // Applies one Claude Code payload for session "s", dated `age` seconds before now().
    void send(AgentStore& store, QJsonObject payload, int age = 1)
    {
        // Inserting replaces any session_id the payload already has, so whatever is sent here
        // lands in the one session "claude:s".
        payload.insert("session_id", "s");
        // The counter rises with each call, so two events sent with the same age still differ in
        // their last argument.
        write(claude(payload), now().addSecs(-age), 1, ++m_micros);
        // Processing after each write lets an earlier event take full effect before the next one
        // is written.
        store.processEvents(AgentStore::noLimit, now());
    }

    // Malformed JSON becomes an empty object rather than an error, so a typo in a table row shows
    // up as a failed comparison in mapsHookEvents().
    static QJsonObject parse(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

    // An unreadable file gives empty bytes; the row using it then fails on its expected message,
    // not here.
    static QByteArray fixture(const QString& name)
    {
        QFile file(TestPaths::fixture("/agents/") + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Qt Test calls this before each test function and each data row, so rows don't inherit one
    // another's spooled events.
    void init() { clearFolders(); }

    // The column types must match the QFETCH calls in mapsHookEvents(). States travel as int, and
    // the test casts the session's state the same way before comparing.
    void mapsHookEvents_data()
    {
        QTest::addColumn<QString>("before"); // event that sets the state first, or empty
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("tool"); // "-" for none

        const int approval = int(AgentState::needsApproval), waiting = int(AgentState::waitingInput),
                  done = int(AgentState::done), working = int(AgentState::working), idle = int(AgentState::idle);
        // Longer than the 80 characters a tool description keeps of a command, so the row using it
        // must be cut.
        const QString longCommand = QString(100, 'x');
        QTest::newRow("SessionStart") << "" << json("{'hook_event_name':'SessionStart'}") << idle
                                      << "Session started"
                                      << "-";
        // The doubled backslash leaves a JSON newline escape in the payload, so the prompt really
        // has three lines; the message joins them with spaces.
        QTest::newRow("UserPromptSubmit, three lines")
            << "" << json("{'hook_event_name':'UserPromptSubmit','prompt':'fix\\nthe\\nbuild'}") << working
            << "fix the build"
            << "-";
        QTest::newRow("UserPromptSubmit, only spaces")
            << "" << json("{'hook_event_name':'UserPromptSubmit','prompt':'   '}") << working << "Working…"
            << "-";
        // The earlier PreToolUse sets the tool to Bash; a new prompt must drop it.
        QTest::newRow("UserPromptSubmit clears the tool")
            << "PreToolUse" << json("{'hook_event_name':'UserPromptSubmit','prompt':'go'}") << working
            << "go"
            << "-";
        QTest::newRow("PreToolUse with a command")
            << "" << json("{'hook_event_name':'PreToolUse','tool_name':'Bash','tool_input':{'command':'npm test'}}")
            << working << "Bash: npm test"
            << "Bash";
        // The cut counts the command alone: of 100 x's, 80 stay and an ellipsis follows, with
        // "Bash: " on top of that. The placeholder is filled in after json() has run.
        QTest::newRow("PreToolUse with a long command")
            << "" << json("{'hook_event_name':'PreToolUse','tool_name':'Bash','tool_input':{'command':'%1'}}").replace("%1", longCommand.toUtf8())
            << working << "Bash: " + QString(80, 'x') + "…"
            << "Bash";
        QTest::newRow("PreToolUse with a file path")
            << "" << json("{'hook_event_name':'PreToolUse','tool_name':'Read','tool_input':{'file_path':'/src/app/main.cpp'}}")
            << working << "Read main.cpp"
            << "Read";
        // The earlier event left Bash as the tool, so this shows that a missing tool_name clears
        // it instead of keeping the old one.
        QTest::newRow("PreToolUse without a tool")
            << "PreToolUse" << json("{'hook_event_name':'PreToolUse'}") << working << "Working…"
            << "-";
        QTest::newRow("PostToolUse with a pattern")
            << "" << json("{'hook_event_name':'PostToolUse','tool_name':'Grep','tool_input':{'pattern':'TODO.*'}}")
            << working << "Grep TODO.*"
            << "Grep";
        QTest::newRow("PermissionRequest")
            << "" << json("{'hook_event_name':'PermissionRequest','tool_name':'Bash','tool_input':{'command':'rm -rf build'}}")
            << approval << "Wants to use Bash: rm -rf build"
            << "Bash";
        // A request's row says what its card shows: the tool with its arguments in brief.
        QTest::newRow("PermissionRequest for an MCP tool")
            << "" << json("{'hook_event_name':'PermissionRequest','tool_name':'mcp__probe__stamp','tool_input':{'text':'hello','count':2}}")
            << approval << R"(Wants to use mcp__probe__stamp {"count":2,"text":"hello"})"
            << "mcp__probe__stamp";
        QTest::newRow("PermissionRequest for a search")
            << "" << json("{'hook_event_name':'PermissionRequest','tool_name':'WebSearch','tool_input':{'query':'qt 6.4 sinks'}}")
            << approval << "Wants to use WebSearch qt 6.4 sinks"
            << "WebSearch";
        // The pattern takes precedence over the path, so /etc doesn't appear in the message.
        QTest::newRow("PermissionRequest for a search in a folder")
            << "" << json("{'hook_event_name':'PermissionRequest','tool_name':'Grep','tool_input':{'pattern':'TODO','path':'/etc'}}")
            << approval << "Wants to use Grep TODO"
            << "Grep";
        QTest::newRow("PermissionRequest for a tool without arguments")
            << "" << json("{'hook_event_name':'PermissionRequest','tool_name':'mcp__probe__ping','tool_input':{}}")
            << approval << "Wants to use mcp__probe__ping"
            << "mcp__probe__ping";
        QTest::newRow("Notification, permission type")
            << "UserPromptSubmit"
            << json("{'hook_event_name':'Notification','notification_type':'permission_prompt','message':'Claude needs your permission'}")
            << approval << "Claude needs your permission"
            << "-";
        // The request's message names the command, here "ls" from the event mapsHookEvents() sends
        // first, so the vaguer notification must not replace it or the tool.
        QTest::newRow("Notification after PermissionRequest keeps its message")
            << "PermissionRequest"
            << json("{'hook_event_name':'Notification','message':'Claude needs your permission to use Bash'}")
            << approval << "Wants to use Bash: ls"
            << "Bash";
        // Without a notification_type the text decides, whatever its case, and it is shown as it
        // was written.
        QTest::newRow("Notification, waiting on a working session")
            << "UserPromptSubmit"
            << json("{'hook_event_name':'Notification','message':'Claude is WAITING FOR YOUR INPUT'}")
            << waiting << "Claude is WAITING FOR YOUR INPUT"
            << "-";
        QTest::newRow("Notification, idle type without text")
            << "UserPromptSubmit" << json("{'hook_event_name':'Notification','notification_type':'idle_prompt'}")
            << waiting << "Waiting for your input"
            << "-";
        // A finished session stays done: a waiting notification changes neither its state nor its
        // message.
        QTest::newRow("Notification, waiting on a done session")
            << "Stop" << json("{'hook_event_name':'Notification','message':'Waiting for your input'}") << done
            << "Finished. Your turn."
            << "-";
        QTest::newRow("Notification, the agent needs the user (captured)")
            << "UserPromptSubmit" << fixture("claude-needs-input.json") << waiting
            << "Auto mode can't check actions in this session and needs your choice"
            << "-";
        // Text that names a permission outweighs the needs-input type, so the state is approval
        // and not waiting.
        QTest::newRow("Notification, needs-input type naming a permission")
            << "UserPromptSubmit"
            << json("{'hook_event_name':'Notification','notification_type':'agent_needs_input','message':'Claude needs your permission to use Bash'}")
            << approval << "Claude needs your permission to use Bash"
            << "-";
        QTest::newRow("Notification, input type without text")
            << "UserPromptSubmit" << json("{'hook_event_name':'Notification','notification_type':'user_input_requested'}")
            << waiting << "Waiting for your input"
            << "-";
        // Text that matches neither case replaces the message but leaves the state alone.
        QTest::newRow("Notification, other text")
            << "UserPromptSubmit" << json("{'hook_event_name':'Notification','message':'Compacting'}")
            << working << "Compacting"
            << "-";
        QTest::newRow("Stop") << "PreToolUse" << json("{'hook_event_name':'Stop'}") << done
                              << "Finished. Your turn."
                              << "-";
        // A payload without an event name still creates the session, idle and with an empty
        // message.
        QTest::newRow("no event name") << "" << json("{'cwd':'/tmp'}") << idle << ""
                                       << "-";
        QTest::newRow("unknown event keeps state")
            << "UserPromptSubmit" << json("{'hook_event_name':'SubagentStop'}") << working << "go"
            << "-";
        // Compaction happens in the middle of a turn, so state, message and tool must all survive
        // this SessionStart.
        QTest::newRow("SessionStart after compaction keeps a working session")
            << "PreToolUse" << json("{'hook_event_name':'SessionStart','source':'compact'}") << working
            << "Bash: ls"
            << "Bash";
        // Unlike compaction, a resume resets state and message, yet the tool stays Bash.
        QTest::newRow("SessionStart on resume makes it idle")
            << "PreToolUse" << json("{'hook_event_name':'SessionStart','source':'resume'}") << idle
            << "Session started"
            << "Bash";
    }

    void mapsHookEvents()
    {
        QFETCH(QString, before);
        QFETCH(QByteArray, payload);
        QFETCH(int, state);
        QFETCH(QString, message);
        QFETCH(QString, tool);

        AgentStore store;
        // Tool events need a tool name and input, while the others get the prompt "go", which is
        // the message some rows expect to survive. Age 2 dates this event one second before the
        // payload under test.
        if (before == "PreToolUse" || before == "PermissionRequest")
            send(store, {{"hook_event_name", before}, {"tool_name", "Bash"}, {"tool_input", QJsonObject{{"command", "ls"}}}}, 2);
        else if (!before.isEmpty())
            send(store, {{"hook_event_name", before}, {"prompt", "go"}}, 2);
        send(store, parse(payload));

        QCOMPARE(store.sessions().size(), 1);
        // Taking the first session relies on the size check above, which ends the test when the
        // list is empty.
        const AgentSession s = store.sessions().first();
        QCOMPARE(s.id, QString("claude:s"));
        QCOMPARE(int(s.state), state);
        QCOMPARE(s.message, message);
        QCOMPARE(s.tool.value_or("-"), tool);
        QVERIFY(s.viaHooks);
        // The time is that of the payload, one second before now(), not of the earlier event or of
        // the processing.
        QCOMPARE(s.updated, now().addSecs(-1));
    }

    void describesToolUses_data()
    {
        QTest::addColumn<QString>("tool"); // empty: no tool
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        QTest::newRow("no tool") << "" << json("{'command':'ls'}") << "Working…";
        QTest::newRow("input not an object") << "Bash" << QByteArray("[1]") << "Bash";
        // A command of only spaces counts as missing, and the description takes its place.
        QTest::newRow("blank command falls through") << "Bash" << json("{'command':'  ','description':'List'}")
                                                     << "Bash: List";
        // The trailing slash is ignored, so the last folder name is shown and not an empty string.
        QTest::newRow("path") << "LS" << json("{'path':'/work/src/'}") << "LS src";
        // A file_path that is a number is skipped, and the search goes on to the url, which is
        // shown whole.
        QTest::newRow("first path key not a string") << "Edit" << json("{'file_path':3,'url':'http://x'}")
                                                     << "Edit http://x";
        QTest::newRow("notebook") << "NotebookEdit" << json("{'notebook_path':'/a/b.ipynb'}")
                                  << "NotebookEdit b.ipynb";
        QTest::newRow("url") << "WebFetch" << json("{'url':'https://example.com/a'}")
                             << "WebFetch https://example.com/a";
        QTest::newRow("long description") << "Task" << json("{'description':'%1'}").replace("%1", QString(90, 'd').toUtf8())
                                          << "Task: " + QString(80, 'd') + "…";
        // Each emoji with its skin tone is two code points and four UTF-16 units. Cutting at 80
        // units would keep 20 of them; the expected text keeps 80 of the 81.
        QTest::newRow("graphemes count as one") << "Bash" << json("{'command':'%1'}").replace("%1", QString("👍🏽").repeated(81).toUtf8())
                                                << "Bash: " + QString("👍🏽").repeated(80) + "…";
        QTest::newRow("other arguments, as given") << "TodoWrite" << json("{'todos':[]}") << R"(TodoWrite {"todos":[]})";
        QTest::newRow("no arguments") << "TodoRead" << json("{}") << "TodoRead";
    }

    void describesToolUses()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        const QJsonDocument document = QJsonDocument::fromJson(input);
        // Anything but an object is passed on as an array, which is how the "[1]" row reaches
        // describe() with input that has no named arguments.
        const QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        QCOMPARE(AgentStore::describe(tool.isEmpty() ? std::nullopt : std::optional(tool), value), text);
    }

    // Writes the envelope itself because send() has no way to set bundle or term. The prompt's
    // limit is 140 characters, not the 80 of tool descriptions, so 150 p's become 140 and an
    // ellipsis.
    void commonFieldsAndLongPromptCut()
    {
        AgentStore store;
        write({{"agent", "claude"},
               {"bundle", "x11:0x3a00007"},
               {"term", ""},
               {"payload", QJsonObject{{"session_id", "s"}, {"hook_event_name", "UserPromptSubmit"}, {"cwd", "/work/proj"}, {"prompt", QString(150, 'p')}}}},
              now().addSecs(-3));
        store.processEvents(AgentStore::noLimit, now());
        const auto s = store.session("claude:s");
        QVERIFY(s);
        QCOMPARE(s->cwd, QString("/work/proj"));
        QCOMPARE(s->bundleId, std::optional<QString>("x11:0x3a00007"));
        QCOMPARE(s->term, std::nullopt); // empty counts as absent
        QCOMPARE(s->message, QString(140, 'p') + "…");
        QCOMPARE(s->stateSince, now().addSecs(-3));
    }

    void sessionEndRemovesAndLaterEventStartsAnew()
    {
        AgentStore store;
        send(store, {{"hook_event_name", "UserPromptSubmit"}, {"prompt", "go"}}, 3);
        send(store, {{"hook_event_name", "SessionEnd"}}, 2);
        QVERIFY(store.sessions().isEmpty());
        // The new session is idle although the ended one was working, which shows that nothing of
        // the old state carries over.
        send(store, {{"hook_event_name", "Notification"}, {"message", "hello"}}, 1);
        QCOMPARE(store.sessions().size(), 1);
        QCOMPARE(store.sessions().first().state, AgentState::idle);
        QCOMPARE(store.sessions().first().message, QString("hello"));
    }

    void payloadWithoutSessionIdIsIgnored()
    {
        AgentStore store;
        // The id is a number, not a string. This bypasses send(), which would overwrite it with a
        // valid one.
        write(claude({{"hook_event_name", "Stop"}, {"session_id", 12}}), now());
        store.processEvents(AgentStore::noLimit, now());
        QVERIFY(store.sessions().isEmpty());
    }

    void stopClearsSeen()
    {
        AgentStore store;
        send(store, {{"hook_event_name", "Stop"}}, 3);
        store.markSeen();
        QVERIFY(store.sessions().first().seen);
        // The prompt between the two stops makes the second a fresh finish, so the user has
        // something unseen again and stateSince moves to the later event.
        send(store, {{"hook_event_name", "UserPromptSubmit"}, {"prompt", "again"}}, 2);
        send(store, {{"hook_event_name", "Stop"}}, 1);
        QVERIFY(!store.sessions().first().seen);
        QCOMPARE(store.sessions().first().stateSince, now().addSecs(-1));
    }
};

HALVANE_TEST_MAIN(TestClaudeEvents)
#include "tst_claudeevents.moc"
