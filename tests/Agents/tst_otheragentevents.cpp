// Codex, Cursor and OpenCode events as session changes.
#include "Agents/AgentStore.h"
#include "SpoolFixture.h"
#include "TestHome.h"
#include "TestPaths.h"

#include <QJsonArray>

using namespace SpoolFixture;

// Puts a session into the store's table as the merge of a process scan would.
class AgentStoreTestAccess {
public:
    // Bypasses events and scans and writes straight into the table. The key is taken from
    // session.id, so a caller that wants another id must set it before this call.
    static void seedForTest(AgentStore& store, const AgentSession& session) { store.m_dict.insert(session.id, session); }
};

namespace {

// Text that isn't valid JSON gives an empty object and no error, so a typing mistake in a row
// shows up as a wrong session, not as a parse failure.
QJsonObject parse(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

} // namespace

// Feeds written spool events to a store of its own in each test and compares the resulting rows.
// send() is the usual way in. Tests that need fields beside the payload, or the name of the
// written file, call write() themselves.
class TestOtherAgentEvents : public QObject {
    Q_OBJECT

    int m_micros = 0;

    // Writes the events (one JSON object per entry, single quotes for double) for `agent`, each a
    // second after the one before, the last one a second before now(), and reads them.
    void send(AgentStore& store, const QString& agent, const QList<QByteArray>& payloads)
    {
        for (qsizetype i = 0; i < payloads.size(); ++i) {
            QJsonObject event = parse(json(payloads.at(i)));
            // The OpenCode rows are already complete events with pid and directory beside their
            // payload. The other agents' rows are the bare payload and get wrapped here.
            if (agent != "opencode")
                event = {{"payload", event}};
            // Added after the wrapping, so that the name ends up beside the payload and not inside
            // it.
            event.insert("agent", agent);
            // With two events the first is dated now() minus 2 seconds and the second minus 1. The
            // running number also tells events apart when separate send() calls give them the same
            // time.
            write(event, now().addSecs(-(payloads.size() - i)), 7, ++m_micros);
        }
        store.processEvents(AgentStore::noLimit, now());
    }

private slots:
    // Events or answers left over from the previous test would otherwise be read by the next
    // store.
    void init() { clearFolders(); }

    void mapsEvents_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QList<QByteArray>>("events");
        QTest::addColumn<QString>("id");
        // States are stored as int, and mapsEvents casts the session's state in the same way
        // before comparing.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("tool"); // "-" for none
        QTest::addColumn<QString>("title"); // "-" for none

        const int approval = int(AgentState::needsApproval), waiting = int(AgentState::waitingInput),
                  done = int(AgentState::done), working = int(AgentState::working), idle = int(AgentState::idle);
        // Longer than the limit of 140 characters for a message, so the first row sees the cut and
        // the ellipsis after it.
        const QByteArray long200 = QByteArray(200, 'a');
        // The limit for a command is 60 characters, exactly the run of c. One d in the message
        // would show that the cut came too late.
        const QByteArray command80 = QByteArray(60, 'c') + QByteArray(20, 'd');

        // Codex
        QTest::newRow("codex turn finished, long message cut at 140")
            << "codex" << QList<QByteArray>{"{'type':'agent-turn-complete','thread-id':'t1','last-assistant-message':'" + long200 + "'}"}
            << "codex:t1" << done << QString(140, 'a') + "…"
            << "-"
            << "-";
        // The session id is found under session_id here. The rows around it use thread-id,
        // thread_id and conversation_id for the same purpose.
        QTest::newRow("codex finished without text")
            << "codex" << QList<QByteArray>{"{'type':'agent-turn-complete','session_id':'t1'}"} << "codex:t1" << done
            << "Finished. Your turn."
            << "-"
            << "-";
        // The type is matched without regard to case, and a longer name that contains the word
        // approval still counts as a request.
        QTest::newRow("codex approval without message")
            << "codex" << QList<QByteArray>{"{'type':'Exec-Approval-Request','thread_id':'t1'}"} << "codex:t1"
            << approval << "Needs approval"
            << "-"
            << "-";
        // The message is trimmed and its line break becomes a space, so " pick\none " turns into
        // "pick one".
        QTest::newRow("codex input with message")
            << "codex" << QList<QByteArray>{"{'type':'user-input-requested','conversation_id':'t1','message':' pick\\none '}"}
            << "codex:t1" << waiting << "pick one"
            << "-"
            << "-";
        // A number under thread-id isn't taken as an id. Both events then fall back to the same
        // id, codex:codex, which is why they end as one session with the state of the second.
        QTest::newRow("codex without a session key")
            << "codex" << QList<QByteArray>{"{'type':'x','thread-id':5}", "{'type':'approval'}"} << "codex:codex"
            << approval << "Needs approval"
            << "-"
            << "-";

        // Cursor
        QTest::newRow("cursor session start")
            << "cursor" << QList<QByteArray>{"{'hook_event_name':'sessionStart','conversation_id':'c'}"} << "cursor:c"
            << idle << "New chat"
            << "-"
            << "-";
        // The first prompt is cut from 70 to 60 characters for the title, without an ellipsis. The
        // second prompt changes the message but leaves that title alone.
        QTest::newRow("cursor prompt sets the title once")
            << "cursor"
            << QList<QByteArray>{"{'hook_event_name':'beforeSubmitPrompt','session_id':'c','prompt':'" + QByteArray(70, 'p') + "'}",
                                 "{'hook_event_name':'beforeSubmitPrompt','session_id':'c','prompt':'second'}"}
            << "cursor:c" << working << "second"
            << "-" << QString(60, 'p');
        // A prompt of blanks counts as empty: the message falls back to the general text, and no
        // title is set.
        QTest::newRow("cursor empty prompt")
            << "cursor" << QList<QByteArray>{"{'hook_event_name':'beforeSubmitPrompt','conversation_id':'c','prompt':' '}"}
            << "cursor:c" << working << "Working…"
            << "-"
            << "-";
        // The event names no tool, so Shell is filled in. The 80 characters of the command are cut
        // to 60 in the message.
        QTest::newRow("cursor shell without tool name")
            << "cursor" << QList<QByteArray>{"{'hook_event_name':'afterShellExecution','conversation_id':'c','command':'" + command80 + "'}"}
            << "cursor:c" << working << "Ran " + QString(60, 'c') << "Shell"
            << "-";
        // The message shows the last part of the path, app.ts from /w/src/app.ts.
        QTest::newRow("cursor file edit")
            << "cursor" << QList<QByteArray>{"{'hook_event_name':'afterFileEdit','conversation_id':'c','file_path':'/w/src/app.ts'}"}
            << "cursor:c" << working << "Edited app.ts"
            << "Edit"
            << "-";
        // The text is put together from the tool's name and the file in its input, again without
        // the folder.
        QTest::newRow("cursor tool use described")
            << "cursor" << QList<QByteArray>{"{'hook_event_name':'postToolUse','conversation_id':'c','tool_name':'Read','tool_input':{'file_path':'/w/a.md'}}"}
            << "cursor:c" << working << "Read a.md"
            << "Read"
            << "-";
        // Unlike the shell event, this one has no tool name to fall back on, so the tool stays
        // unset.
        QTest::newRow("cursor MCP without tool name")
            << "cursor" << QList<QByteArray>{"{'hook_event_name':'afterMCPExecution','conversation_id':'c'}"} << "cursor:c"
            << working << "Working…"
            << "-"
            << "-";
        // The response arrives after the stop and must not wake the session: the state stays done
        // while the text replaces the standard message.
        QTest::newRow("cursor response only replaces the message")
            << "cursor"
            << QList<QByteArray>{"{'hook_event_name':'stop','conversation_id':'c','status':'completed'}",
                                 "{'hook_event_name':'afterAgentResponse','conversation_id':'c','text':'All done'}"}
            << "cursor:c" << done << "All done"
            << "-"
            << "-";
        // The file edit has set the tool to Edit, as the row above for it shows. The stop has to
        // clear it again.
        QTest::newRow("cursor stop completed")
            << "cursor"
            << QList<QByteArray>{"{'hook_event_name':'afterFileEdit','conversation_id':'c','file_path':'/a'}",
                                 "{'hook_event_name':'stop','conversation_id':'c','status':'completed'}"}
            << "cursor:c" << done << "Finished. Your turn."
            << "-"
            << "-";
        // A failed stop ends in idle, not done, so it doesn't pass for a finished turn.
        QTest::newRow("cursor stop error")
            << "cursor" << QList<QByteArray>{"{'hook_event_name':'stop','conversation_id':'c','status':'error'}"}
            << "cursor:c" << idle << "Stopped with an error"
            << "-"
            << "-";
        // Without a status the stop counts neither as completed nor as an error, and gets a text
        // of its own.
        QTest::newRow("cursor stop without status")
            << "cursor" << QList<QByteArray>{"{'hook_event_name':'stop','conversation_id':'c'}"} << "cursor:c" << idle
            << "Stopped"
            << "-"
            << "-";

        // OpenCode
        QTest::newRow("opencode busy")
            << "opencode" << QList<QByteArray>{"{'pid':9,'directory':'/w','payload':{'type':'session.status','sessionID':'o','status':'busy'}}"}
            << "opencode:o" << working << "Working…"
            << "-"
            << "-";
        // The busy report comes after the request but must not hide it, because the user still has
        // to answer. Several patterns are joined with spaces.
        QTest::newRow("opencode busy keeps a permission request")
            << "opencode"
            << QList<QByteArray>{"{'payload':{'type':'permission.asked','sessionID':'o','permission':'bash','patterns':['git push','git tag']}}",
                                 "{'payload':{'type':'session.status','sessionID':'o','status':'busy'}}"}
            << "opencode:o" << approval << "Wants to use bash: git push git tag"
            << "-"
            << "-";
        // The status retry counts as work. That is why the idle status after it finishes the turn.
        QTest::newRow("opencode idle status after work")
            << "opencode"
            << QList<QByteArray>{"{'payload':{'type':'session.status','sessionID':'o','status':'retry'}}",
                                 "{'payload':{'type':'session.status','sessionID':'o','status':'idle'}}"}
            << "opencode:o" << done << "Finished. Your turn."
            << "-"
            << "-";
        // The event creates the session, which starts out idle. With no work before it there is
        // nothing to finish, so the message stays empty.
        QTest::newRow("opencode idle status on a new session changes nothing")
            << "opencode" << QList<QByteArray>{"{'payload':{'type':'session.status','sessionID':'o','status':'idle'}}"}
            << "opencode:o" << idle << ""
            << "-"
            << "-";
        // session.idle ends the turn even while a question is open, unlike a running tool, which
        // leaves the question standing.
        QTest::newRow("opencode session.idle ends a question")
            << "opencode"
            << QList<QByteArray>{"{'payload':{'type':'question.asked','sessionID':'o','question':'Which one?'}}",
                                 "{'payload':{'type':'session.idle','sessionID':'o'}}"}
            << "opencode:o" << done << "Finished. Your turn."
            << "-"
            << "-";
        // The limit of 90 characters applies to the question alone. The prefix and the ellipsis
        // come on top, so 95 characters become "Asks: ", 90 characters and "…".
        QTest::newRow("opencode question")
            << "opencode" << QList<QByteArray>{"{'payload':{'type':'question.asked','sessionID':'o','question':'" + QByteArray(95, 'q') + "'}}"}
            << "opencode:o" << waiting << "Asks: " + QString(90, 'q') + "…"
            << "-"
            << "-";
        QTest::newRow("opencode question without text")
            << "opencode" << QList<QByteArray>{"{'payload':{'type':'question.asked','sessionID':'o'}}"} << "opencode:o"
            << waiting << "Asked you a question"
            << "-"
            << "-";
        // Patterns of nothing but blanks count as none, so the message ends without a colon. The
        // missing name is replaced by "a tool".
        QTest::newRow("opencode permission without name or patterns")
            << "opencode" << QList<QByteArray>{"{'payload':{'type':'permission.asked','sessionID':'o','patterns':'  '}}"}
            << "opencode:o" << approval << "Wants to use a tool"
            << "-"
            << "-";
        // The reply is what ends a request: the session goes back to working and loses the
        // approval text.
        QTest::newRow("opencode reply")
            << "opencode"
            << QList<QByteArray>{"{'payload':{'type':'permission.asked','sessionID':'o','permission':'edit'}}",
                                 "{'payload':{'type':'permission.replied','sessionID':'o'}}"}
            << "opencode:o" << working << "Working…"
            << "-"
            << "-";
        // The tool's name appears in the message only. The session's tool field stays unset,
        // unlike with the Cursor events.
        QTest::newRow("opencode tool running")
            << "opencode" << QList<QByteArray>{"{'payload':{'type':'tool.running','sessionID':'o','tool':'bash'}}"}
            << "opencode:o" << working << "Running bash"
            << "-"
            << "-";
        // A tool can go on running while a question is open, so neither the state nor the message
        // may change.
        QTest::newRow("opencode tool running doesn't end a question")
            << "opencode"
            << QList<QByteArray>{"{'payload':{'type':'question.asked','sessionID':'o','question':'Sure?'}}",
                                 "{'payload':{'type':'tool.running','sessionID':'o'}}"}
            << "opencode:o" << waiting << "Asks: Sure?"
            << "-"
            << "-";
        QTest::newRow("opencode error")
            << "opencode" << QList<QByteArray>{"{'payload':{'type':'session.error','sessionID':'o'}}"} << "opencode:o"
            << idle << "Stopped with an error"
            << "-"
            << "-";
        // Ends in idle like an error does, and the message alone tells the two apart.
        QTest::newRow("opencode interrupted")
            << "opencode" << QList<QByteArray>{"{'payload':{'type':'session.execution.interrupted','sessionID':'o'}}"}
            << "opencode:o" << idle << "Interrupted"
            << "-"
            << "-";
        // The line break in the title becomes a space. A later title that begins like the
        // placeholder "New session" doesn't overwrite a real one, and neither update touches state
        // or message.
        QTest::newRow("opencode title, later 'New session' title ignored")
            << "opencode"
            << QList<QByteArray>{"{'payload':{'type':'session.updated','sessionID':'o','info':{'id':'o','title':'Fix the\\nbuild'}}}",
                                 "{'payload':{'type':'session.updated','sessionID':'o','info':{'id':'o','title':'New session - 2024'}}}"}
            << "opencode:o" << idle << ""
            << "-"
            << "Fix the build";
    }

    void mapsEvents()
    {
        QFETCH(QString, agent);
        QFETCH(QList<QByteArray>, events);
        AgentStore store;
        send(store, agent, events);

        // For the rows with two events this also shows that both reached the same session.
        QCOMPARE(store.sessions().size(), 1);
        const AgentSession s = store.sessions().first();
        QTEST(s.id, "id");
        QTEST(int(s.state), "state");
        QTEST(s.message, "message");
        // An unset tool or title is compared as "-", the sign the rows use for none.
        QTEST(s.tool.value_or("-"), "tool");
        QTEST(s.title.value_or("-"), "title");
        // send() dates the last event one second before now(). The session must carry the event's
        // time and not the time of reading.
        QCOMPARE(s.updated, now().addSecs(-1));
        QCOMPARE(s.viaHooks, agent != "codex"); // Codex sessions keep being read from their logs
        // The optional is dereferenced unchecked, so each agent name in the rows must be one that
        // agentKindFromRaw knows.
        QCOMPARE(s.kind, *agentKindFromRaw(agent));
    }

    void ignoredEvents_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QByteArray>("event");
        // An id that isn't a string counts as missing. There is no shared fallback session here,
        // as there is for Codex.
        QTest::newRow("cursor without session id") << "cursor" << QByteArray("{'hook_event_name':'sessionStart','session_id':3}");
        QTest::newRow("cursor background agent")
            << "cursor" << QByteArray("{'hook_event_name':'beforeSubmitPrompt','conversation_id':'c','is_background_agent':true}");
        // The parent's id inside info marks a sub-agent's session, which gets no row even though
        // its status is busy.
        QTest::newRow("opencode child session")
            << "opencode" << QByteArray("{'payload':{'type':'session.status','sessionID':'o','status':'busy','info':{'parentID':'p'}}}");
        // An empty id is treated like a missing one.
        QTest::newRow("opencode without session id")
            << "opencode" << QByteArray("{'payload':{'type':'session.status','sessionID':'','status':'busy'}}");
    }

    void ignoredEvents()
    {
        QFETCH(QString, agent);
        QFETCH(QByteArray, event);
        AgentStore store;
        send(store, agent, {event});
        QVERIFY(store.sessions().isEmpty());
    }

    void endEventsRemoveTheSession()
    {
        AgentStore store;
        send(store, "cursor", {"{'hook_event_name':'beforeSubmitPrompt','conversation_id':'c','prompt':'go'}"});
        send(store, "opencode", {"{'payload':{'type':'session.status','sessionID':'o','status':'busy'}}"});
        // Both rows must exist first, or the empty list at the end would prove nothing.
        QCOMPARE(store.sessions().size(), 2);
        // A background agent's sessionEnd still removes the session with its id.
        send(store, "cursor", {"{'hook_event_name':'sessionEnd','conversation_id':'c','is_background_agent':true}"});
        send(store, "opencode", {"{'payload':{'type':'session.deleted','sessionID':'o'}}"});
        QVERIFY(store.sessions().isEmpty());
    }

    void commonFields()
    {
        AgentStore store;
        // Written directly, because bundle and term stand beside the payload, where send() puts
        // nothing but the agent's name. The file waits in the spool until the send() below reads
        // it with its own event.
        write({{"agent", "codex"}, {"bundle", "x11:0x400007"}, {"term", "kitty"}, {"payload", QJsonObject{{"type", "agent-turn-complete"}, {"thread-id", "t"}, {"cwd", "/w/p"}}}},
              now().addSecs(-2));
        send(store, "cursor", {"{'hook_event_name':'sessionStart','conversation_id':'c','workspace_roots':['/w/a','/w/b']}"});
        const auto codex = store.session("codex:t");
        QVERIFY(codex);
        QCOMPARE(codex->cwd, QString("/w/p"));
        QCOMPARE(codex->bundleId, std::optional<QString>("x11:0x400007"));
        QCOMPARE(codex->term, std::optional<QString>("kitty"));
        // This event is a second older than the one from send(), so the time must come from the
        // event itself.
        QCOMPARE(codex->stateSince, now().addSecs(-2));
        const auto cursor = store.session("cursor:c");
        QVERIFY(cursor);
        // With several workspace roots the first one becomes the folder.
        QCOMPARE(cursor->cwd, QString("/w/a"));
        // The event brought no bundle, so the session gets the fixed identifier and name for this
        // agent.
        QCOMPARE(cursor->bundleId, std::optional<QString>("com.todesktop.230313mzl4w4u92"));
        QCOMPARE(cursor->hostName, std::optional<QString>("Cursor"));
    }

    // The session the process scan made for an OpenCode process gives way to the one the
    // plug-in reports, which keeps what only the scan knew.
    void openCodeTakesOverTheScannedSession_data()
    {
        QTest::addColumn<QByteArray>("event");
        // The process id alone is enough for a match: the event's directory is not the scanned
        // session's folder.
        QTest::newRow("same process id")
            << QByteArray("{'pid':321,'directory':'/elsewhere','payload':{'type':'session.status','sessionID':'o','status':'busy'}}");
        // Without a process id the folder decides, so it has to equal the one of the seeded
        // session.
        QTest::newRow("same folder, no process id")
            << QByteArray("{'directory':'/w/proj','payload':{'type':'session.status','sessionID':'o','status':'busy'}}");
    }

    void openCodeTakesOverTheScannedSession()
    {
        QFETCH(QByteArray, event);
        AgentStore store;
        AgentSession scanned = AgentSession::created(AgentKind::opencode, "pid 321", now().addSecs(-30));
        // Replaces the id that created() made with one holding the process id. It must be set
        // before seeding, which uses it as the key.
        scanned.id = "opencode-pid:321";
        scanned.cwd = "/w/proj";
        scanned.pid = 321;
        scanned.hostName = "kitty";
        scanned.bundleId = "x11:0x1";
        scanned.branch = "main";
        AgentStoreTestAccess::seedForTest(store, scanned);
        send(store, "opencode", {event});

        QCOMPARE(store.sessions().size(), 1);
        const AgentSession s = store.sessions().first();
        QCOMPARE(s.id, QString("opencode:o"));
        // In the row without a process id the event can't have supplied it, so it must come from
        // the scanned session.
        QCOMPARE(s.pid, std::optional<qint32>(321));
        QCOMPARE(s.hostName, std::optional<QString>("kitty"));
        QCOMPARE(s.bundleId, std::optional<QString>("x11:0x1"));
        QCOMPARE(s.branch, std::optional<QString>("main"));
        // The state comes from the event, while the process, host, window and branch above were
        // taken over from the scan.
        QCOMPARE(s.state, AgentState::working);
    }

    void oneOpenCodeProcessShowsOneSession()
    {
        AgentStore store;
        // Sessions a and b share process 55, and the newer b pushes a out. Session c belongs to
        // process 56 and stays.
        send(store, "opencode", {"{'pid':55,'payload':{'type':'session.status','sessionID':'a','status':'busy'}}", "{'pid':55,'payload':{'type':'session.created','sessionID':'b'}}", "{'pid':56,'payload':{'type':'session.created','sessionID':'c'}}"});
        QStringList ids;
        for (const AgentSession& s : store.sessions())
            ids << s.id;
        // Sorted because this test is about which sessions remain and not about their order in the
        // list.
        ids.sort();
        QCOMPARE(ids, (QStringList{"opencode:b", "opencode:c"}));
    }

    void codexNeverSetsViaHooks()
    {
        AgentStore store;
        AgentSession scanned = AgentSession::created(AgentKind::codex, "t", now().addSecs(-30));
        scanned.id = "codex:t";
        AgentStoreTestAccess::seedForTest(store, scanned);
        send(store, "codex", {"{'type':'agent-turn-complete','thread-id':'t'}"});
        // The notification updates a session that already exists, yet the flag stays off. The
        // state checked next shows that the event was really applied.
        QCOMPARE(store.session("codex:t")->viaHooks, false);
        QCOMPARE(store.session("codex:t")->state, AgentState::done);
    }

    // Codex's title thread notifies like a turn of its own: the captured pair, in either order.
    void codexTitleThreadMakesNoRow_data()
    {
        QTest::addColumn<QStringList>("fixtures"); // in the order they arrive
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("message"); // of the real thread's row
        const QString real = "codex:01a270ca-af27-7da0-ac32-7916cb623ded";
        const QString title = "codex-notify-title.json", turn = "codex-notify-turn.json";
        QTest::newRow("title, then turn") << QStringList{title, turn} << QStringList{real} << "Done: the folder is gone.";
        QTest::newRow("turn, then title") << QStringList{turn, title} << QStringList{real} << "Done: the folder is gone.";
        // A title alone leaves the list empty. The message column isn't compared in this case.
        QTest::newRow("title while the real thread waits") << QStringList{title} << QStringList{} << "";
    }

    void codexTitleThreadMakesNoRow()
    {
        QFETCH(QStringList, fixtures);
        QFETCH(QStringList, ids);
        QFETCH(QString, message);
        // The real thread's rollout, where Codex keeps it.
        const QString day = Paths::codexHome() + "/sessions/2026/12/13";
        // Clears out older rollouts, so the one copied below is the only one to be found.
        QDir(Paths::codexHome() + "/sessions").removeRecursively();
        QDir().mkpath(day);
        // The copy's name ends in the real thread's id, the same id the expected row has.
        QVERIFY(QFile::copy(TestPaths::fixture("/agents/codex-approval-waiting.jsonl"),
                            day + "/rollout-2026-12-13T19-04-21-01a270ca-af27-7da0-ac32-7916cb623ded.jsonl"));

        AgentStore store;
        for (qsizetype i = 0; i < fixtures.size(); ++i) {
            QFile file(TestPaths::fixture("/agents/") + fixtures.at(i));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The files are dated 5 and 4 seconds before now() and read one at a time. The second
            // notification therefore meets whatever the first one left in the store.
            write({{"agent", "codex"}, {"payload", parse(file.readAll())}}, now().addSecs(i - 5), 7, ++m_micros);
            store.processEvents(AgentStore::noLimit, now());
        }
        QStringList found;
        for (const AgentSession& s : store.sessions())
            found << s.id;
        QCOMPARE(found, ids);
        // With no rows expected there is no first session to look at.
        if (!ids.isEmpty()) {
            QCOMPARE(store.sessions().first().state, AgentState::done);
            QCOMPARE(store.sessions().first().message, message);
        }
        QDir(Paths::codexHome() + "/sessions").removeRecursively();
    }

    // Codex's hooks, as it sent them through one turn with an approval: the session moves as
    // Claude Code's does, reported by its agent, and the request waits for the notch.
    void codexHooksDriveTheSession_data()
    {
        // Each row replays the recording from its start up to this number of events, so a failing
        // row points to the step that broke.
        QTest::addColumn<int>("count"); // of the recorded events applied
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason"); // of the pending request; "-" for none
        QTest::newRow("started") << 1 << int(AgentState::idle) << "Session started"
                                 << "-";
        QTest::newRow("prompted") << 2 << int(AgentState::working) << "Delete the folder /tmp/scratch/outside"
                                  << "-";
        QTest::newRow("about to run") << 3 << int(AgentState::working) << "Bash: rm -rf /tmp/scratch/outside"
                                      << "-";
        // The fourth event is the request itself. Its reason is kept apart from the message, which
        // tells what the command is.
        QTest::newRow("asks") << 4 << int(AgentState::needsApproval) << "Wants to run rm -rf /tmp/scratch/outside"
                              << "Do you want to let me delete /tmp/scratch/outside, which is outside the workspace?";
        // The fifth event shows that the command ran, so the request must be gone and the session
        // back at work.
        QTest::newRow("answered in the terminal, ran") << 5 << int(AgentState::working) << "Bash: rm -rf /tmp/scratch/outside"
                                                       << "-";
        QTest::newRow("stopped") << 6 << int(AgentState::done) << "Finished. Your turn."
                                 << "-";
    }

    void codexHooksDriveTheSession()
    {
        QFETCH(int, count);
        // The setting lies outside the store, so it is switched off again at the end for the other
        // tests.
        Paths::setAnswerFromNotch(true);
        QFile file(TestPaths::fixture("/agents/codex-hook-events.jsonl"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The recording holds one JSON object per line. trimmed() drops a line break at the end,
        // which would otherwise add an empty last entry.
        const QList<QByteArray> recorded = file.readAll().trimmed().split('\n');
        AgentStore store;
        QString asked;
        for (int i = 0; i < count; ++i) {
            // The server that runs Codex's hooks has the first session's terminal, not this one's.
            const QString name = write({{"agent", "codex"}, {"bundle", "x11:0x400007"}, {"term", "kitty"}, {"payload", parse(recorded.at(i))}},
                                       now().addSecs(i - count), 7, ++m_micros);
            // Index 3 is the fourth event, the permission request. The name of its spool file is
            // kept, since it serves as the id of the request.
            if (i == 3)
                asked = name;
            // Reads after each event, so the session passes through its states one by one as it
            // would live.
            store.processEvents(AgentStore::noLimit, now());
        }

        QCOMPARE(store.sessions().size(), 1);
        const AgentSession s = store.sessions().first();
        QCOMPARE(s.id, QString("codex:01a270ca-af27-7da0-ac32-7916cb623ded"));
        QCOMPARE(s.kind, AgentKind::codex);
        QTEST(int(s.state), "state");
        QTEST(s.message, "message");
        // Set here, though the plain notifications in the other tests leave it off: a session
        // driven by hooks is reported by its agent.
        QVERIFY(s.viaHooks);
        QCOMPARE(s.cwd, QString("/home/dev/proj"));
        QCOMPARE(s.bundleId, std::nullopt);
        QCOMPARE(s.term, std::nullopt);
        // A request without a description would give an empty text, so it can't be mistaken for
        // "-", which means no request at all.
        QTEST(s.pending ? s.pending->description.value_or("") : QString("-"), "reason");
        if (s.pending) {
            QCOMPARE(s.pending->requestId, asked);
            // The whole command is kept in the detail, in a form of its own and not as part of a
            // sentence.
            QVERIFY(s.pending->detail == PendingPermission::Detail(PendingPermission::Command{"rm -rf /tmp/scratch/outside"}));
            QCOMPARE(s.pending->alwaysLabel, std::nullopt);
        } else if (count > 4) { // the next event gave the question back to Codex's own prompt
            // The answer file carries the request's name. It has to exist and be empty, which
            // hands the decision back instead of allowing or denying.
            QFile answer(Paths::answers() + "/" + asked + ".json");
            QVERIFY(answer.open(QIODevice::ReadOnly));
            QCOMPARE(answer.readAll(), QByteArray());
        }
        Paths::setAnswerFromNotch(false);
    }

    void needsUserCallbackForFreshStates()
    {
        AgentStore store;
        QStringList told;
        // The lambda notes the id of each session announced, so a repeated signal would appear as
        // an extra entry.
        QObject::connect(&store, &AgentStore::sessionNeedsUser, [&](const AgentSession& s) { told << s.id; });
        send(store, "codex", {"{'type':'approval-requested','thread-id':'t'}"});
        send(store, "opencode", {"{'payload':{'type':'question.asked','sessionID':'o'}}"});
        send(store, "cursor", {"{'hook_event_name':'stop','conversation_id':'c','status':'completed'}"});
        // The finished turn isn't announced, only the approval and the question. Each appears
        // once, although the store reads the spool again for the later events.
        QCOMPARE(told, (QStringList{"codex:t", "opencode:o"}));
    }
};

HALVANE_TEST_MAIN(TestOtherAgentEvents)
#include "tst_otheragentevents.moc"
