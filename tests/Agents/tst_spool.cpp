// The event spool: which files are read, in what order, how they're dated and routed, and
// that a bad file never costs its neighbours.
#include "Agents/AgentStore.h"
#include "SpoolFixture.h"
#include "Support/AtomicFile.h"
#include "TestHome.h"

#include <QProcess>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace SpoolFixture;

// Most tests put files in the spool folder with the fixture's write and writeRaw, run a new
// AgentStore over them and then look at three things: the signals it sent, the sessions it holds
// and the files left behind. The results are compared as soon as processEvents or start returns,
// without an event loop, so the store has to read, route and delete within that call.
class TestSpool : public QObject {
    Q_OBJECT

    static QJsonObject prompt(const QString& session, const QString& event)
    {
        return claude({{"session_id", session}, {"hook_event_name", event}, {"prompt", "hi"}});
    }

private slots:
    // Qt Test runs this before each test function and each data row, so that file counts and
    // signal lists start from nothing.
    void init() { clearFolders(); }

    void datesEventNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("msecs"); // -1: dated now
        // The first thirteen of sixteen digits are the milliseconds. The last three, 456, are cut
        // off, and the number after the dash takes no part in the date.
        QTest::newRow("tool stamp, microseconds") << "1709294400123456-77" << qint64(1709294400123);
        // The fraction after a point is not used: .5 still gives the whole second.
        QTest::newRow("hook stamp, shell fraction") << "1709294400.5-1" << qint64(1709294400000);
        // The eleventh digit is a fraction of the second, so 5 means 500 ms, not 5 ms.
        QTest::newRow("hook stamp without point") << "17092944005-1" << qint64(1709294400500);
        // Nineteen digits: 1709294400 seconds, then 250 as milliseconds. The remaining 000003 only
        // sets the name apart and doesn't change the date.
        QTest::newRow("plug-in stamp with sequence") << "1709294400250000003-9" << qint64(1709294400250);
        QTest::newRow("ten digits only") << "1709294400-9" << qint64(1709294400000);
        // With fewer than ten leading digits there is no full count of seconds, so the date falls
        // back to the time passed in.
        QTest::newRow("nine digits") << "170929440-9" << qint64(-1);
        QTest::newRow("letters first") << "abc1709294400-9" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }

    void datesEventNames()
    {
        QFETCH(QString, name);
        QFETCH(qint64, msecs);
        const QDateTime expected = msecs < 0 ? now() : QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        QCOMPARE(AgentStore::date(name, now()), expected);
    }

    void readsOnlyFinalJsonNamesInNameOrder()
    {
        AgentStore store;
        // Both events carry the same stamp, so only the numbers after it can put UserPromptSubmit
        // before Stop.
        const QDateTime at = now().addSecs(-5);
        // Written out of order: the later name (Stop) must be applied last.
        write(prompt("s1", "Stop"), at, 1, 2);
        write(prompt("s1", "UserPromptSubmit"), at, 1, 1);
        // The files that must be skipped hold a valid event for another session, "hidden". If one
        // of them were read, it would show up as a second session and not pass as a malformed
        // file.
        const QByteArray valid = QJsonDocument(prompt("hidden", "SessionStart")).toJson();
        writeRaw("." + eventName(at) + ".json", valid);
        writeRaw(eventName(at, 5) + ".tmp", valid);
        writeRaw(eventName(at, 6) + ".json.tmp", valid);
        writeRaw("notes.txt", valid);
        writeRaw(eventName(at, 7) + ".JSON", valid);

        store.processEvents(AgentStore::noLimit, now());
        QCOMPARE(store.sessions().size(), 1);
        QCOMPARE(store.sessions().first().state, AgentState::done);
        QCOMPARE(spoolFiles().size(), 5); // the five unread files stay
    }

    void malformedFileIsRemovedWithoutLosingNeighbours_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{\"agent\": \"claude\", \"payload\": ");
        // This is valid JSON, but an event has to be an object.
        QTest::newRow("array") << QByteArray("[1, 2]");
        QTest::newRow("empty") << QByteArray();
        // The quote inside the name ends the string early, and what follows it no longer parses.
        QTest::newRow("unescaped quote from a terminal name")
            << QByteArray("{\"agent\":\"claude\",\"term\":\"my\"term\",\"payload\":{}}");
    }

    void malformedFileIsRemovedWithoutLosingNeighbours()
    {
        QFETCH(QByteArray, bytes);
        AgentStore store;
        const QDateTime at = now().addSecs(-5);
        write(prompt("before", "UserPromptSubmit"), at, 1, 1);
        // The bad file's name sorts between its neighbours. A read that stopped at it would lose
        // "after", and one that threw away the whole batch would lose both.
        writeRaw(eventName(at, 1, 2) + ".json", bytes);
        write(prompt("after", "UserPromptSubmit"), at, 1, 3);

        store.processEvents(AgentStore::noLimit, now());
        QVERIFY(store.session("claude:before"));
        QVERIFY(store.session("claude:after"));
        QVERIFY(spoolFiles().isEmpty());
    }

    // An event padded with spaces to `size` bytes, between two small neighbours.
    void eventSizeIsCapped_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("applied");
        // The cap is inclusive: a file of exactly maxEventSize bytes is still applied.
        QTest::newRow("at the cap") << AgentStore::maxEventSize << true;
        QTest::newRow("a byte over") << AgentStore::maxEventSize + 1 << false;
    }

    void eventSizeIsCapped()
    {
        QFETCH(qint64, size);
        QFETCH(bool, applied);
        AgentStore store;
        QStringList pushed;
        // The ids are kept in the order they arrive, so one comparison checks both which events
        // were applied and their order.
        QObject::connect(&store, &AgentStore::pushReceived, [&](const QJsonObject& payload, const QDateTime&) { pushed.append(payload.value("id").toString()); });
        const QDateTime at = now().addSecs(-5);
        write({{"agent", "push"}, {"payload", QJsonObject{{"id", "before"}}}}, at, 1, 1);
        QByteArray big = R"({"agent":"push","payload":{"id":"big"}})";
        // JSON allows white space after the value, so the 39 bytes of text still parse at any
        // padded size. The row over the cap is therefore dropped for its size and not for its
        // content.
        big.append(QByteArray(size - big.size(), ' '));
        writeRaw(eventName(at, 1, 2) + ".json", big);
        write({{"agent", "push"}, {"payload", QJsonObject{{"id", "after"}}}}, at, 1, 3);

        store.processEvents(AgentStore::noLimit, now());
        QCOMPARE(pushed, applied ? QStringList({"before", "big", "after"}) : QStringList({"before", "after"}));
        QVERIFY(spoolFiles().isEmpty());
    }

    // A huge file is removed without being read: the store's memory never grows by its size.
    void hugeFileIsRemovedUnread()
    {
        constexpr qint64 huge = qint64(512) << 20;
        AgentStore store;
        int pushes = 0;
        QObject::connect(&store, &AgentStore::pushReceived, [&](const QJsonObject&, const QDateTime&) { ++pushes; });
        QFile sparse(Paths::events() + "/" + eventName(now(), 1, 1) + ".json");
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // Growing the file by resize writes no data, so where the file system supports sparse
        // files, the 512 MiB take up almost no disk space.
        QVERIFY(sparse.resize(huge));
        sparse.close();
        write({{"agent", "push"}, {"payload", QJsonObject{{"id", "after"}}}}, now(), 1, 2);

        // ru_maxrss is the highest memory use of the process so far and doesn't fall again. The
        // difference is what processEvents added on top of that peak.
        struct rusage before {
        }, after{};
        ::getrusage(RUSAGE_SELF, &before);
        store.processEvents(AgentStore::noLimit, now());
        ::getrusage(RUSAGE_SELF, &after);
        QCOMPARE(pushes, 1);
        QVERIFY(spoolFiles().isEmpty());
        const qint64 grownKiB = after.ru_maxrss - before.ru_maxrss;
        // The bound is an eighth of the file: 512 MiB is 524288 KiB, which gives 65536 KiB.
        // Loading the file whole would go far past it, while ordinary allocations stay below.
        QVERIFY2(grownKiB < (huge >> 10) / 8, qPrintable(QString("peak memory grew by %1 KiB").arg(grownKiB)));
    }

    // FIFOs and links are removed unread; a link's target outside the spool is left alone.
    void entriesThatArentRegularFilesAreRemoved()
    {
        AgentStore store;
        QStringList pushed;
        QObject::connect(&store, &AgentStore::pushReceived, [&](const QJsonObject& payload, const QDateTime&) { pushed.append(payload.value("id").toString()); });
        const QDateTime at = now().addSecs(-5);
        const QString dir = Paths::events() + "/";
        // Opening a FIFO for reading normally blocks until a writer comes, so a store that opened
        // this entry would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(dir + eventName(at, 1, 1) + ".json").constData(), 0600), 0);
        const QString outside = TestHome::path() + "/outside.json";
        // The target holds a valid push, so following the link would add "outside" to the list.
        const QByteArray event = R"({"agent":"push","payload":{"id":"outside"}})";
        QVERIFY(AtomicFile::write(outside, event));
        QVERIFY(QFile::link(outside, dir + eventName(at, 1, 2) + ".json"));
        // A check that follows links reports a dangling one as not existing, yet the entry itself
        // still has to be removed.
        QVERIFY(QFile::link(TestHome::path() + "/missing.json", dir + eventName(at, 1, 3) + ".json"));
        write({{"agent", "push"}, {"payload", QJsonObject{{"id", "regular"}}}}, at, 1, 4);
        // This shows that spoolFiles() lists the FIFO and both links. Without it, the empty list
        // at the end would prove nothing about them.
        QCOMPARE(spoolFiles().size(), 4);

        store.processEvents(AgentStore::noLimit, now());
        QCOMPARE(pushed, QStringList{"regular"});
        QVERIFY2(spoolFiles().isEmpty(), qPrintable(spoolFiles().join(", ")));
        QCOMPARE(AtomicFile::read(outside).value_or(""), event);
    }

    void launchReadDropsEventsOlderThanSixHours()
    {
        // start() is given no time, so these events are dated from the real clock, one hour to
        // either side of the six-hour limit.
        const QDateTime current = QDateTime::currentDateTimeUtc();
        write({{"agent", "push"}, {"payload", QJsonObject{{"id", "old"}}}}, current.addSecs(-7 * 3600), 1);
        write({{"agent", "push"}, {"payload", QJsonObject{{"id", "recent"}}}}, current.addSecs(-5 * 3600), 2);
        AgentStore store;
        QStringList pushed;
        // The signal is connected before start(), because the waiting files are delivered during
        // that call.
        QObject::connect(&store, &AgentStore::pushReceived, [&](const QJsonObject& payload, const QDateTime&) { pushed.append(payload.value("id").toString()); });
        store.start();
        QCOMPARE(pushed, QStringList{"recent"});
        QVERIFY(spoolFiles().isEmpty());
    }

    void routesPushAndRemind()
    {
        AgentStore store;
        QList<QPair<QJsonObject, QDateTime>> pushes;
        QList<QJsonObject> reminds;
        QObject::connect(&store, &AgentStore::pushReceived, [&](const QJsonObject& payload, const QDateTime& at) { pushes.append({payload, at}); });
        QObject::connect(&store, &AgentStore::remindRequested, [&](const QJsonObject& payload) { reminds.append(payload); });

        const QDateTime pushedAt = now().addSecs(-120);
        write({{"agent", "push"}}, pushedAt, 1);
        write({{"agent", "push"}, {"payload", QJsonObject{{"id", "build"}, {"text", "ok"}}}}, pushedAt, 2);
        write({{"agent", "remind"}, {"payload", QJsonObject{{"text", "fresh"}}}}, now().addSecs(-10), 3);
        // Reminders go stale much sooner than pushes: at 60 seconds this one is dropped, while the
        // pushes above are still delivered at 120.
        write({{"agent", "remind"}, {"payload", QJsonObject{{"text", "stale"}}}}, now().addSecs(-60), 4);
        store.processEvents(AgentStore::noLimit, now());

        QCOMPARE(pushes.size(), 2);
        QCOMPARE(pushes.at(0).first, QJsonObject()); // no payload: an empty dictionary
        QCOMPARE(pushes.at(0).second, pushedAt); // dated by its name, not by its arrival
        QCOMPARE(pushes.at(1).first.value("id").toString(), QString("build"));
        QCOMPARE(reminds.size(), 1);
        QCOMPARE(reminds.first().value("text").toString(), QString("fresh"));
        QVERIFY(store.sessions().isEmpty());
        QVERIFY(spoolFiles().isEmpty());
    }

    // Nothing is connected to the signals here. The files must still be removed and not kept for a
    // later listener.
    void eventsWithoutCallbacksAreDropped()
    {
        AgentStore store;
        write({{"agent", "push"}, {"payload", QJsonObject{{"id", "x"}}}}, now(), 1);
        write({{"agent", "remind"}, {"payload", QJsonObject{{"text", "x"}}}}, now(), 2);
        store.processEvents(AgentStore::noLimit, now());
        QVERIFY(spoolFiles().isEmpty());
        QVERIFY(store.sessions().isEmpty());
    }

    void unknownAgentIsClaudeEventOfKindOther_data()
    {
        QTest::addColumn<QJsonValue>("agent");
        QTest::newRow("unknown word") << QJsonValue("gemini");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("not a string") << QJsonValue(7);
    }

    void unknownAgentIsClaudeEventOfKindOther()
    {
        QFETCH(QJsonValue, agent);
        AgentStore store;
        QJsonObject event{{"payload", QJsonObject{{"session_id", "g1"}, {"hook_event_name", "Stop"}}}};
        // Undefined stands for a missing key, so that row writes an event with no "agent" at all.
        if (!agent.isUndefined())
            event.insert("agent", agent);
        write(event, now().addSecs(-1));
        store.processEvents(AgentStore::noLimit, now());
        // The payload is still read like a Claude hook, so Stop gives a finished session, but its
        // key starts with "other:".
        const auto session = store.session("other:g1");
        QVERIFY(session);
        QCOMPARE(session->kind, AgentKind::other);
        QCOMPARE(session->state, AgentState::done);
    }

    // A file that can't be deleted is applied once, not on every read; once it is gone, its
    // name is forgotten.
    void undeletableFileIsAppliedOnce()
    {
        AgentStore store;
        int pushes = 0;
        QObject::connect(&store, &AgentStore::pushReceived, [&](const QJsonObject&, const QDateTime&) { ++pushes; });
        const QString name = write({{"agent", "push"}, {"payload", QJsonObject{{"id", "a"}}}}, now(), 1);
        const QString path = Paths::events() + "/" + name + ".json";
        // The immutable flag needs both the right privilege and a file system that supports it. A
        // non-zero result, also when chattr can't be started, skips the test.
        if (QProcess::execute("chattr", {"+i", path}) != 0)
            QSKIP("this file system can't make a file undeletable");
        // A failed check returns from the function at once. Without this guard the immutable file
        // would stay in the spool and get in the way of the tests that follow.
        auto unlock = qScopeGuard([&] {
            if (QFile::exists(path))
                QProcess::execute("chattr", {"-i", path});
        });

        store.processEvents(AgentStore::noLimit, now());
        store.processEvents(AgentStore::noLimit, now());
        QCOMPARE(pushes, 1);
        QVERIFY(QFile::exists(path));

        QProcess::execute("chattr", {"-i", path});
        QFile::remove(path);
        // This read has to happen while the file is gone. Otherwise the next file of the same name
        // would count as already applied, and the second push would not come.
        store.processEvents(AgentStore::noLimit, now()); // forgets the name
        write({{"agent", "push"}, {"payload", QJsonObject{{"id", "a"}}}}, now(), 1);
        store.processEvents(AgentStore::noLimit, now());
        QCOMPARE(pushes, 2);
    }

    void burstIsAppliedOnceEach()
    {
        AgentStore store;
        QSet<QString> seen;
        int calls = 0;
        QObject::connect(&store, &AgentStore::pushReceived, [&](const QJsonObject& payload, const QDateTime&) {
            ++calls;
            seen.insert(payload.value("id").toString());
        });
        for (int i = 0; i < 500; ++i)
            write({{"agent", "push"}, {"payload", QJsonObject{{"id", QString::number(i)}}}}, now(), 1, i);
        store.processEvents(AgentStore::noLimit, now());
        store.processEvents(AgentStore::noLimit, now());
        // The two counts work together: one event lost and another sent twice would still make 500
        // calls, but only 499 different ids.
        QCOMPARE(calls, 500);
        QCOMPARE(seen.size(), 500);
    }
};

HALVANE_TEST_MAIN(TestSpool)
#include "tst_spool.moc"
