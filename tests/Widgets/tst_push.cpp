/*
 * Feeds JSON payloads to a PushStore at hand-picked times and checks which pushes remain, what
 * they carry and which one comes out on top. No test waits for a real clock: apply() is given the
 * time of the event and then the time at which it is read, and expire() is given the present time.
 * Everything is counted from the fixed t0, so expected lifetimes are plain second counts.
 */
#include "TestHome.h"

#include "Widgets/PushStore.h"

#include <QJsonDocument>
#include <QSignalSpy>

class PushTest : public QObject {
    Q_OBJECT

    const QDateTime t0 = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

    // Text that doesn't parse gives an empty object without an error, so a typo in a literal acts
    // like a payload with no id.
    static QJsonObject payload(const char* json) { return QJsonDocument::fromJson(json).object(); }

private slots:
    void defaultsAndExpiry()
    {
        PushStore store;
        store.apply(payload(R"({"id":"build","text":"Deploying"})"), t0, t0.addSecs(5));
        QCOMPARE(store.pushes().size(), 1);
        const Push p = store.pushes().first();
        QCOMPARE(p.icon, QStringLiteral("bell.fill"));
        QVERIFY(!p.title);
        QVERIFY(!p.status);
        QCOMPARE(p.date, t0);
        // The event is applied 5 seconds late, yet the default hour runs from the event's own
        // time: t0 + 3600, not t0 + 3605.
        QCOMPARE(p.expires, t0.addSecs(3600));

        QSignalSpy changed(&store, &PushStore::pushesChanged);
        // One second before the end nothing goes and no signal is sent. At exactly t0 + 3600 the
        // push is gone, so the end time itself no longer counts as alive.
        store.expire(t0.addSecs(3599));
        QCOMPARE(changed.count(), 0);
        store.expire(t0.addSecs(3600));
        QVERIFY(store.pushes().isEmpty());
        QCOMPARE(changed.count(), 1);
    }

    void payloads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("ageSeconds"); // how late the event is applied
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("ttl");
        QTest::newRow("ttl 90, read late") << QByteArray(R"({"id":"a","text":"x","ttl":90})") << 60 << true << "" << 90LL;
        QTest::newRow("ttl 90, too late") << QByteArray(R"({"id":"a","text":"x","ttl":90})") << 91 << false << "" << 0LL;
        QTest::newRow("ttl 0") << QByteArray(R"({"id":"a","text":"x","ttl":0})") << 1 << false << "" << 0LL;
        QTest::newRow("negative ttl") << QByteArray(R"({"id":"a","text":"x","ttl":-50})") << 1 << false << "" << 0LL;
        // 1e300 is far outside the range of qint64, so the limit has to be applied before the
        // number becomes an integer.
        QTest::newRow("huge ttl clamped") << QByteArray(R"({"id":"a","text":"x","ttl":1e300})") << 0 << true << ""
                                          << qint64(PushStore::MaxTtl);
        // A number in quotes is not read as a number; the push gets the default hour instead.
        QTest::newRow("ttl as text") << QByteArray(R"({"id":"a","text":"x","ttl":"90"})") << 0 << true << "" << 3600LL;
        QTest::newRow("unknown status word") << QByteArray(R"({"id":"a","text":"x","status":"purple"})") << 0 << true
                                             << "neutral" << 3600LL;
        QTest::newRow("lenient status") << QByteArray(R"({"id":"a","text":"x","status":"FAILED"})") << 0 << true
                                        << "critical" << 3600LL;
        // An empty status counts as none at all, while the unknown word above becomes neutral.
        QTest::newRow("empty status") << QByteArray(R"({"id":"a","text":"x","status":""})") << 0 << true << "" << 3600LL;
        // The clear flag wins over the text. In rows that keep nothing, the last two columns are
        // not looked at.
        QTest::newRow("clear with text") << QByteArray(R"({"id":"a","text":"x","clear":true})") << 0 << false << ""
                                         << 0LL;
        QTest::newRow("no text") << QByteArray(R"({"id":"a"})") << 0 << false << "" << 0LL;
        QTest::newRow("empty text") << QByteArray(R"({"id":"a","text":""})") << 0 << false << "" << 0LL;
    }
    void payloads()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, ageSeconds);
        QFETCH(bool, kept);
        QFETCH(QString, status);
        QFETCH(qint64, ttl);
        PushStore store;
        // This push lives until t0 + 3590, well past the latest row at t0 + 91, so it can only
        // disappear because the second payload removed it.
        store.apply(payload(R"({"id":"a","text":"old"})"), t0.addSecs(-10), t0);
        store.apply(payload(json), t0, t0.addSecs(ageSeconds));
        // Every payload with the id removes the earlier push first.
        QCOMPARE(store.pushes().size(), kept ? 1 : 0);
        if (!kept)
            return;
        const Push p = store.pushes().first();
        QCOMPARE(p.text, QStringLiteral("x"));
        QCOMPARE(p.statusText(), status);
        QCOMPARE(t0.secsTo(*p.expires), ttl);
    }

    void ignoresPayloadsWithoutId()
    {
        PushStore store;
        store.apply(payload(R"({"id":"a","text":"old"})"), t0, t0);
        store.apply(payload(R"({"text":"x"})"), t0, t0);
        // An empty id and a numeric one are no ids either; neither may clear the push that is
        // there.
        store.apply(payload(R"({"id":"","clear":true})"), t0, t0);
        store.apply(payload(R"({"id":1,"clear":true})"), t0, t0);
        QCOMPARE(store.pushes().size(), 1);
    }

    void topPrefersCriticalThenNewest()
    {
        PushStore store;
        store.apply(payload(R"({"id":"old-critical","text":"x","status":"critical"})"), t0, t0);
        // Ten seconds newer, but a critical push outranks a newer one of another status.
        store.apply(payload(R"({"id":"new-ok","text":"x","status":"ok"})"), t0.addSecs(10), t0);
        QCOMPARE(store.top()->id, QStringLiteral("old-critical"));

        store.apply(payload(R"({"id":"old-critical","clear":true})"), t0, t0);
        store.apply(payload(R"({"id":"newest","text":"x"})"), t0.addSecs(20), t0);
        store.apply(payload(R"({"id":"same-time","text":"x"})"), t0.addSecs(20), t0);
        QCOMPARE(store.top()->id, QStringLiteral("newest")); // equal dates keep the earlier

        // The same id again moves to the end with the new event's time.
        store.apply(payload(R"({"id":"new-ok","text":"again"})"), t0.addSecs(30), t0);
        QCOMPARE(store.pushes().last().id, QStringLiteral("new-ok"));
        QCOMPARE(store.top()->text, QStringLiteral("again"));

        PushStore empty;
        QVERIFY(!empty.top());
    }
};

HALVANE_TEST_MAIN(PushTest)
#include "tst_push.moc"
