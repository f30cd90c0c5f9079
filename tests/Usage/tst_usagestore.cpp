// The usage store: one computation at a time, publishing only changes, and the limits fetch
// with its 300-second spacing, forcing and switching off, against a local server.
#include "UsageFixture.h"
#include "UsageServer.h"

#include "Support/Defaults.h"
#include "Usage/UsageStore.h"

#include <QSignalSpy>

using namespace UsageFixture;

class TestUsageStore : public QObject {
    Q_OBJECT

    QDateTime m_now;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<UsageServer> m_server;

    std::unique_ptr<UsageStore> store()
    {
        UsageStore::Options options;
        options.now = [this] { return m_now; };
        options.zone = QTimeZone("Europe/Berlin");
        options.oauth.endpoint = m_server->url();
        options.oauth.timeoutMs = 2000;
        return std::make_unique<UsageStore>(*m_defaults, options);
    }

    void setLive(bool on) { m_defaults->setValue("claudeLiveLimits", on); }

    static void waitIdle(UsageStore& s) { QTRY_VERIFY(!s.busy()); }

private slots:
    void init()
    {
        reset();
        m_now = QDateTime::currentDateTimeUtc();
        QFile::remove(TestHome::path() + "/settings.json");
        m_defaults = std::make_unique<Defaults>(TestHome::path() + "/settings.json");
        m_server = std::make_unique<UsageServer>();
        m_server->body = R"({"five_hour":{"utilization":33}})";
        QDir().mkpath(TestHome::path() + "/.claude");
        QFile login(TestHome::path() + "/.claude/.credentials.json");
        QVERIFY(login.open(QIODevice::WriteOnly | QIODevice::Truncate));
        login.write(R"({"claudeAiOauth":{"accessToken":"t"}})");
    }

    void computesAndPublishesOnlyChanges()
    {
        append(claudeProjects() + "/p/a.jsonl", claudeLine(m_now.addSecs(-60), 1500, "m1", "r1"));
        auto s = store();
        QSignalSpy claude(s.get(), &UsageStore::claudeChanged);
        QSignalSpy codex(s.get(), &UsageStore::codexChanged);
        s->refresh();
        QVERIFY(s->busy());
        s->refresh(); // while one runs: no second computation is queued
        QSignalSpy computed(s.get(), &UsageStore::computed);
        QVERIFY(computed.wait());
        (void)QTest::qWaitFor([&] { return computed.count() > 1; }, 100); // a second would follow at once
        QCOMPARE(computed.count(), 1);
        QCOMPARE(s->claude().weekTokens, 1500);
        QCOMPARE(s->property("claude").value<ClaudeUsage>().weekTokens, 1500);
        QCOMPARE(claude.count(), 1);
        QCOMPARE(codex.count(), 0); // no Codex logs: the empty value it already had

        s->refresh(); // nothing new
        QVERIFY(computed.wait());
        QCOMPARE(claude.count(), 1);
    }

    void limitsFetchSpacing()
    {
        setLive(true);
        auto s = store();
        s->refresh();
        QTRY_COMPARE(s->claude().limits.size(), 1);
        waitIdle(*s);
        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(s->claude().limitsUpdated, m_now);

        m_now = m_now.addSecs(100);
        s->refresh(); // 100 s later: no fetch
        waitIdle(*s);
        QCOMPARE(m_server->requests.size(), 1);

        s->refresh(true); // forced: at once
        QTRY_COMPARE(m_server->requests.size(), 2);

        m_now = m_now.addSecs(300);
        s->refresh(); // exactly 300 s after the forced one: not yet
        waitIdle(*s);
        QCOMPARE(m_server->requests.size(), 2);
        m_now = m_now.addSecs(1);
        s->refresh();
        QTRY_COMPARE(m_server->requests.size(), 3);
    }

    void failedFetchKeepsLimits()
    {
        setLive(true);
        auto s = store();
        s->refresh();
        QTRY_COMPARE(s->claude().limits.size(), 1);
        const QDateTime updated = *s->claude().limitsUpdated;
        m_server->status = 401;
        m_now = m_now.addSecs(400);
        s->refresh();
        QTRY_COMPARE(s->claude().limitsError, QStringLiteral("Usage request failed (HTTP 401)."));
        QCOMPARE(s->claude().limits.size(), 1);
        QCOMPARE(s->claude().limitsUpdated, updated);

        // A computation finishing meanwhile keeps the store's limits and error.
        waitIdle(*s);
        s->refresh();
        waitIdle(*s);
        QCOMPARE(s->claude().limits.size(), 1);
        QVERIFY(s->claude().limitsError);

        // Switched off: limits and error go, the time of the last success stays.
        setLive(false);
        s->refresh();
        QVERIFY(s->claude().limits.isEmpty());
        QVERIFY(!s->claude().limitsError);
        QCOMPARE(s->claude().limitsUpdated, updated);
        QCOMPARE(m_server->requests.size(), 2);
    }

    void offFetchesNothing()
    {
        auto s = store();
        QSignalSpy live(s.get(), &UsageStore::liveLimitsChanged);
        s->refresh(true);
        waitIdle(*s);
        (void)QTest::qWaitFor([&] { return !m_server->requests.isEmpty(); }, 50);
        QCOMPARE(m_server->requests.size(), 0);
        QVERIFY(!s->lastLimitsFetch());
        setLive(true);
        QCOMPARE(live.count(), 1);
        QVERIFY(s->liveLimits());
    }
};

HALVANE_TEST_MAIN(TestUsageStore)
#include "tst_usagestore.moc"
