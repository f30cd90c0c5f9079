// The session model and the store's lifecycle: derived lists, ages, pruning, publishing as row
// changes, the folder watch and the scan seam.
#include "Agents/AgentSessionList.h"
#include "Agents/AgentStore.h"
#include "Agents/AgentText.h"
#include "SpoolFixture.h"
#include "TestHome.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace SpoolFixture;

// Drives an AgentStore through event files in the spool folder and checks its sessions, derived
// lists, signals and list model. An event is written to the folder, then processEvents reads it
// with the time the test passes in, so ages come from the fixed now() and no test has to wait. The
// counter m_micros is shared by the tests and grows with each event that uses it, which keeps
// events of the same second in the order they were sent. The watcher test is the exception: it
// starts the store and uses the real clock.
class TestAgentStore : public QObject {
    Q_OBJECT

    int m_micros = 0;

    // Applies one Claude Code event for session `id`, `age` seconds before `at`.
    void send(AgentStore& store, const QString& id, const QString& event, double age,
              const QDateTime& at = now(), const QString& cwd = {})
    {
        // Each payload carries a prompt, whatever the event. Tests that need other fields, such as
        // a message or a tool name, write the event themselves.
        QJsonObject payload{{"session_id", id}, {"hook_event_name", event}, {"prompt", "go"}};
        if (!cwd.isEmpty())
            payload.insert("cwd", cwd);
        // The file name holds whole seconds followed by the counter: an age of 3 before now() with
        // a counter of 1 gives 1709294397000001-1. Fractions of a second in the age are lost
        // there. Process 1 stands for the hook because it lives as long as the system, so a
        // request isn't dropped for a hook that has gone.
        write(claude(payload), at.addMSecs(qint64(-age * 1000)), 1, ++m_micros);
        store.processEvents(AgentStore::noLimit, at);
    }

    static QStringList ids(const QList<AgentSession>& sessions)
    {
        QStringList list;
        for (const auto& s : sessions)
            list.append(s.id);
        return list;
    }

private slots:
    // Qt Test calls this before each test function and data row, so a new store can't pick up
    // events left by the one before.
    void init() { clearFolders(); }

    void kindsAndStatesHaveTheirRawValues()
    {
        for (AgentKind kind : {AgentKind::claude, AgentKind::codex, AgentKind::opencode, AgentKind::cursor, AgentKind::other})
            QCOMPARE(agentKindFromRaw(raw(kind)), kind);
        QCOMPARE(raw(AgentKind::opencode), QString("opencode"));
        // Raw names are matched with their case, so a capital letter makes the kind unknown.
        QCOMPARE(agentKindFromRaw(u"Claude"), std::nullopt);
        // The numbers also give the order of urgency, with needsApproval at 0 as the most urgent.
        // A number past the last state gives nothing instead of a made-up state.
        QCOMPARE(agentStateFromRaw(0), AgentState::needsApproval);
        QCOMPARE(agentStateFromRaw(5), std::nullopt);
        QVERIFY(AgentState::waitingInput < AgentState::done);
    }

    void namesProjectsAndPaths_data()
    {
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("shortPath");
        const QString home = AgentText::homePath();
        // Without a folder the project name falls back to the first eight characters of the
        // session id.
        QTest::newRow("no folder") << ""
                                   << "0123456789ab"
                                   << "01234567"
                                   << "";
        QTest::newRow("no folder, short id") << ""
                                             << "abc"
                                             << "abc"
                                             << "";
        // Each thumb with its skin tone is two code points and four UTF-16 units. Nine go in and
        // eight whole ones come out, so the cut counts visible characters; cutting at eight units
        // would leave two.
        QTest::newRow("no folder, emoji id") << ""
                                             << "👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽"
                                             << "👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽"
                                             << "";
        QTest::newRow("home") << home << "x"
                              << "~"
                              << "~";
        QTest::newRow("under home") << home + "/code/app"
                                    << "x"
                                    << "app"
                                    << "~/code/app";
        // The folder starts with the same letters as the home folder but isn't inside it. A plain
        // prefix test would shorten it to a wrong path with a tilde, so the match has to end at a
        // slash.
        QTest::newRow("sibling of home") << home + "ice/app"
                                         << "x"
                                         << "app" << home + "ice/app";
        // The trailing slash is skipped when the project name is taken, while the path itself
        // stays as it was given.
        QTest::newRow("outside home") << "/srv/build/"
                                      << "x"
                                      << "build"
                                      << "/srv/build/";
    }

    void namesProjectsAndPaths()
    {
        QFETCH(QString, cwd);
        QFETCH(QString, sessionId);
        QFETCH(QString, project);
        QFETCH(QString, shortPath);
        AgentSession s = AgentSession::created(AgentKind::claude, sessionId, now());
        s.cwd = cwd;
        QCOMPARE(s.project(), project);
        QCOMPARE(s.shortPath(), shortPath);
    }

    void derivedListsFollowStateAndAge()
    {
        AgentStore store;
        send(store, "wait", "Notification", 3); // idle: a waiting notification changes nothing
        send(store, "wait", "UserPromptSubmit", 3);
        // Written by hand because send can't add a message. The session is working by now, so this
        // notification moves it to waiting, unlike the one sent while it was idle.
        write(claude({{"session_id", "wait"}, {"hook_event_name", "Notification"}, {"message", "Waiting for your input"}}),
              now().addSecs(-1), 1, ++m_micros);
        store.processEvents(AgentStore::noLimit, now());
        write(claude({{"session_id", "ask"}, {"hook_event_name", "PermissionRequest"}, {"tool_name", "Bash"}}),
              now().addSecs(-20), 1, ++m_micros);
        store.processEvents(AgentStore::noLimit, now());
        send(store, "busy", "UserPromptSubmit", 2);
        // At 59 seconds the finished session is just inside the one-minute limit, so asking again
        // one second later drops it.
        send(store, "fin", "Stop", 59);

        // The approval comes first although it is 20 seconds old and the waiting session only one:
        // state outranks age.
        QCOMPARE(ids(store.needingUser()), (QStringList{"claude:ask", "claude:wait"}));
        QCOMPARE(ids(store.working()), QStringList{"claude:busy"});
        QCOMPARE(ids(store.unseenDone(now())), QStringList{"claude:fin"});
        QVERIFY(store.unseenDone(now().addSecs(1)).isEmpty()); // exactly 60 seconds no longer counts
        // Reads the list through the property system as well, where it arrives as a list of
        // variants.
        QCOMPARE(store.property("needingUser").toList().size(), 2);

        QSignalSpy published(&store, &AgentStore::sessionsChanged);
        store.markSeen();
        QCOMPARE(published.size(), 1);
        QVERIFY(store.unseenDone(now()).isEmpty());
        store.markSeen();
        QCOMPARE(published.size(), 1); // nothing left to mark: nothing published
    }

    void needsUserCallbackOnlyOnFreshChange()
    {
        AgentStore store;
        QStringList alerted;
        QObject::connect(&store, &AgentStore::sessionNeedsUser, [&](const AgentSession& s) { alerted.append(s.id); });
        // Both requests wait in the spool and are read in one pass. The older one still becomes a
        // session, but at 40 seconds it is too old to raise an alert, while 5 seconds is fresh
        // enough.
        write(claude({{"session_id", "late"}, {"hook_event_name", "PermissionRequest"}, {"tool_name", "Bash"}}),
              now().addSecs(-40), 1, ++m_micros);
        write(claude({{"session_id", "fresh"}, {"hook_event_name", "PermissionRequest"}, {"tool_name", "Bash"}}),
              now().addSecs(-5), 1, ++m_micros);
        store.processEvents(AgentStore::noLimit, now());
        // This session already needs approval, so a second event saying the same must neither
        // alert again nor move stateSince from 5 to 4 seconds ago.
        write(claude({{"session_id", "fresh"}, {"hook_event_name", "Notification"}, {"notification_type", "permission_prompt"}}),
              now().addSecs(-4), 1, ++m_micros);
        store.processEvents(AgentStore::noLimit, now());
        QCOMPARE(alerted, QStringList{"claude:fresh"});
        QCOMPARE(store.session("claude:late")->stateSince, now().addSecs(-40));
        QCOMPARE(store.session("claude:fresh")->stateSince, now().addSecs(-5));
    }

    void pruneSettlesAndRemoves()
    {
        AgentStore store;
        const QDateTime start = now();
        send(store, "done", "Stop", 0, start);
        send(store, "wait", "UserPromptSubmit", 0, start);
        write(claude({{"session_id", "wait"}, {"hook_event_name", "Notification"}, {"notification_type", "idle"}}),
              start, 1, ++m_micros);
        send(store, "ask", "PermissionRequest", 0, start);
        send(store, "work", "UserPromptSubmit", 0, start);
        send(store, "idle", "SessionStart", 0, start);

        // One second past the minute, done and waiting sessions settle to idle. A request for
        // approval stays, since it still needs an answer.
        store.prune(start.addSecs(61));
        const auto done = store.session("claude:done");
        QCOMPARE(done->state, AgentState::idle);
        QCOMPARE(done->message, QString("Waiting for your next prompt"));
        // Settling keeps the old time, so the 30 minutes run from the last real change. That is
        // why this session is gone at 1802 seconds; counted from the settling at 61 it would last
        // until 1861.
        QCOMPARE(done->stateSince, start);
        QCOMPARE(store.session("claude:wait")->state, AgentState::idle);
        QCOMPARE(store.session("claude:ask")->state, AgentState::needsApproval);

        // Past 30 minutes: the idle ones leave; those turned idle only now leave next time.
        store.prune(start.addSecs(1801));
        QVERIFY(!store.session("claude:idle"));
        QVERIFY(store.session("claude:work"));
        QVERIFY(store.session("claude:ask"));
        store.prune(start.addSecs(1802));
        QVERIFY(!store.session("claude:done"));
        QVERIFY(!store.session("claude:wait"));
        QVERIFY(store.session("claude:work"));

        store.prune(start.addSecs(10801)); // past 3 hours, whatever the state
        QVERIFY(!store.session("claude:work"));
        QVERIFY(!store.session("claude:ask"));
    }

    void dismissRemovesUntilNextEvent()
    {
        AgentStore store;
        send(store, "s", "UserPromptSubmit", 1);
        store.dismiss(store.sessions().first());
        QVERIFY(store.sessions().isEmpty());
        // Dismissing leaves no block on the id: the next event creates the session again.
        send(store, "s", "Stop", 0);
        QCOMPARE(store.sessions().size(), 1);
    }

    // The list model sees row changes only when the sorted list really changed.
    void listModelPublishesRowChanges()
    {
        AgentStore store;
        AgentSessionList* model = store.sessionModel();
        // Checks the model's own consistency at every signal, so it has to be attached before the
        // first row arrives.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moves(model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);

        send(store, "a", "UserPromptSubmit", 5);
        send(store, "b", "UserPromptSubmit", 4);
        send(store, "c", "SessionStart", 3);
        QCOMPARE(inserts.size(), 3);
        // Working sessions come before the idle one, and of the two working ones the newer leads:
        // b at 4 seconds, then a at 5, then c.
        QCOMPARE(model->data(model->index(0), AgentSessionList::IdRole).toString(), QString("claude:b"));

        send(store, "c", "PermissionRequest", 2); // c jumps to the top
        // A new place in the order has to arrive as one move. A removal and an insertion, or a
        // reset, would make a view lose track of the row.
        QCOMPARE(moves.size(), 1);
        QCOMPARE(model->data(model->index(0), AgentSessionList::IdRole).toString(), QString("claude:c"));
        QCOMPARE(model->data(model->index(0), AgentSessionList::StateRole).toInt(), int(AgentState::needsApproval));

        const int before = int(changes.size());
        store.publish();
        store.tick(now());
        QCOMPARE(changes.size(), before); // idle upkeep changes nothing

        send(store, "a", "Stop", 1);
        // The end of a session takes its row out at once, with no pruning needed, which leaves c
        // and a.
        send(store, "b", "SessionEnd", 0);
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(ids(store.sessions()), (QStringList{"claude:c", "claude:a"}));
        QCOMPARE(model->data(model->index(1), AgentSessionList::SessionRole).value<AgentSession>().project(), QString("a"));
    }

    // Nothing here calls processEvents, so the session can appear only through what start set
    // going. The folder already exists because init made it, and the event carries the real time
    // since no test time is passed in.
    void watcherPicksUpRenamedEvents()
    {
        AgentStore store;
        store.start();
        write(claude({{"session_id", "w"}, {"hook_event_name", "Stop"}}), QDateTime::currentDateTimeUtc());
        QTRY_COMPARE_WITH_TIMEOUT(store.sessions().size(), 1, 2000); // well before the 3 s tick
    }

    void tickRunsOneScanAtATimeAndMerges()
    {
        AgentStore store;
        QList<AgentStore::ScanDone> pending;
        // Stands in for the real scan and just keeps the callback, so the test decides when a scan
        // ends.
        store.setProcessScan([&](AgentStore::ScanDone done) { pending.append(std::move(done)); });
        store.tick(now());
        store.tick(now());
        // The first scan hasn't reported back, so the second tick must not begin another.
        QCOMPARE(pending.size(), 1);
        int merged = 0;
        // Calling the stored callback ends the scan: the store runs the function it is handed,
        // which is where results are merged, and is then free to scan again. Taking it off the
        // list means the next count of 1 is a new scan.
        pending.takeFirst()([&](AgentStore&) { ++merged; });
        QCOMPARE(merged, 1);
        store.tick(now());
        QCOMPARE(pending.size(), 1);
    }

    void tickRestoresThePidFile()
    {
        AgentStore store;
        // Takes the file away while the store is alive; a single tick has to write it again.
        QFile::remove(Paths::pidFile());
        store.tick(now());
        QFile pid(Paths::pidFile());
        QVERIFY(pid.open(QIODevice::ReadOnly));
        // The content must be the bare number, with no newline after it.
        QCOMPARE(pid.readAll(), QByteArray::number(QCoreApplication::applicationPid()));
    }
};

HALVANE_TEST_MAIN(TestAgentStore)
#include "tst_agentstore.moc"
