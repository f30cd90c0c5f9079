// The event spool: which files are read, in what order, how they're dated and routed, and
// that a bad file never costs its neighbours.
#include "Agents/AgentStore.h"
#include "SpoolFixture.h"
#include "TestHome.h"

#include <QProcess>

using namespace SpoolFixture;

class TestSpool : public QObject {
    Q_OBJECT

    static QJsonObject prompt(const QString& session, const QString& event)
    {
        return claude({{"session_id", session}, {"hook_event_name", event}, {"prompt", "hi"}});
    }

private slots:
    void init() { clearFolders(); }

    void datesEventNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("msecs"); // -1: dated now
        QTest::newRow("tool stamp, microseconds") << "1709294400123456-77" << qint64(1709294400123);
        QTest::newRow("hook stamp, shell fraction") << "1709294400.5-1" << qint64(1709294400000);
        QTest::newRow("hook stamp without point") << "17092944005-1" << qint64(1709294400500);
        QTest::newRow("plug-in stamp with sequence") << "1709294400250000003-9" << qint64(1709294400250);
        QTest::newRow("ten digits only") << "1709294400-9" << qint64(1709294400000);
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
        const QDateTime at = now().addSecs(-5);
        // Written out of order: the later name (Stop) must be applied last.
        write(prompt("s1", "Stop"), at, 1, 2);
        write(prompt("s1", "UserPromptSubmit"), at, 1, 1);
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
        QTest::newRow("array") << QByteArray("[1, 2]");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unescaped quote from a terminal name")
            << QByteArray("{\"agent\":\"claude\",\"term\":\"my\"term\",\"payload\":{}}");
    }

    void malformedFileIsRemovedWithoutLosingNeighbours()
    {
        QFETCH(QByteArray, bytes);
        AgentStore store;
        const QDateTime at = now().addSecs(-5);
        write(prompt("before", "UserPromptSubmit"), at, 1, 1);
        writeRaw(eventName(at, 1, 2) + ".json", bytes);
        write(prompt("after", "UserPromptSubmit"), at, 1, 3);

        store.processEvents(AgentStore::noLimit, now());
        QVERIFY(store.session("claude:before"));
        QVERIFY(store.session("claude:after"));
        QVERIFY(spoolFiles().isEmpty());
    }

    void launchReadDropsEventsOlderThanSixHours()
    {
        const QDateTime current = QDateTime::currentDateTimeUtc();
        write({{"agent", "push"}, {"payload", QJsonObject{{"id", "old"}}}}, current.addSecs(-7 * 3600), 1);
        write({{"agent", "push"}, {"payload", QJsonObject{{"id", "recent"}}}}, current.addSecs(-5 * 3600), 2);
        AgentStore store;
        QStringList pushed;
        store.onPush = [&](const QJsonObject& payload, const QDateTime&) { pushed.append(payload.value("id").toString()); };
        store.start();
        QCOMPARE(pushed, QStringList{"recent"});
        QVERIFY(spoolFiles().isEmpty());
    }

    void routesPushAndRemind()
    {
        AgentStore store;
        QList<QPair<QJsonObject, QDateTime>> pushes;
        QList<QJsonObject> reminds;
        store.onPush = [&](const QJsonObject& payload, const QDateTime& at) { pushes.append({payload, at}); };
        store.onRemind = [&](const QJsonObject& payload) { reminds.append(payload); };

        const QDateTime pushedAt = now().addSecs(-120);
        write({{"agent", "push"}}, pushedAt, 1);
        write({{"agent", "push"}, {"payload", QJsonObject{{"id", "build"}, {"text", "ok"}}}}, pushedAt, 2);
        write({{"agent", "remind"}, {"payload", QJsonObject{{"text", "fresh"}}}}, now().addSecs(-10), 3);
        write({{"agent", "remind"}, {"payload", QJsonObject{{"text", "stale"}}}}, now().addSecs(-60), 4);
        store.processEvents(AgentStore::noLimit, now());

        QCOMPARE(pushes.size(), 2);
        QCOMPARE(pushes.at(0).first, QJsonObject()); // no payload: an empty dictionary
        QCOMPARE(pushes.at(0).second, pushedAt);     // dated by its name, not by its arrival
        QCOMPARE(pushes.at(1).first.value("id").toString(), QString("build"));
        QCOMPARE(reminds.size(), 1);
        QCOMPARE(reminds.first().value("text").toString(), QString("fresh"));
        QVERIFY(store.sessions().isEmpty());
        QVERIFY(spoolFiles().isEmpty());
    }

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
        if (!agent.isUndefined())
            event.insert("agent", agent);
        write(event, now().addSecs(-1));
        store.processEvents(AgentStore::noLimit, now());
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
        store.onPush = [&](const QJsonObject&, const QDateTime&) { ++pushes; };
        const QString name = write({{"agent", "push"}, {"payload", QJsonObject{{"id", "a"}}}}, now(), 1);
        const QString path = Paths::events() + "/" + name + ".json";
        if (QProcess::execute("chattr", {"+i", path}) != 0)
            QSKIP("this file system can't make a file undeletable");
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
        store.onPush = [&](const QJsonObject& payload, const QDateTime&) {
            ++calls;
            seen.insert(payload.value("id").toString());
        };
        for (int i = 0; i < 500; ++i)
            write({{"agent", "push"}, {"payload", QJsonObject{{"id", QString::number(i)}}}}, now(), 1, i);
        store.processEvents(AgentStore::noLimit, now());
        store.processEvents(AgentStore::noLimit, now());
        QCOMPARE(calls, 500);
        QCOMPARE(seen.size(), 500);
    }
};

HALVANE_TEST_MAIN(TestSpool)
#include "tst_spool.moc"
