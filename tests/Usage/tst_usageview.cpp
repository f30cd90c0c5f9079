// The AI Usage tab rendered off-screen from fixture logs in the temporary HOME: totals, limits,
// the error and the offer, and the limit row's colours and rounding.
#include "UsageFixture.h"
#include "UsageServer.h"
#include "ViewHarness.h"

#include "Support/Defaults.h"
#include "Support/Fmt.h"
#include "Usage/UsageStore.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <algorithm>
#include <optional>

using namespace UsageFixture;
using namespace ViewHarness;

// Drives one UsageStore through every case: each writes its logs or sets the server's answer,
// shows the tab and compares the texts on it. QtTest runs the slots in the order declared, and
// that order matters: nothingFound needs a home without logs, and planLimitsAndError counts on the
// Codex log of the case before it.
class TestUsageView : public QObject {
    Q_OBJECT

    std::unique_ptr<Defaults> m_defaults;
    // Members are destroyed in reverse order, so the store goes before the server it asks and the
    // settings it was built on.
    std::unique_ptr<UsageServer> m_server;
    std::unique_ptr<UsageStore> m_store;
    std::optional<QDateTime> m_now; // the store's clock when set, else the system's

    // Gives null when the view couldn't be shown. The wait ends after 5 seconds and its outcome is
    // dropped, so a caller whose figures may come later compares with QTRY_COMPARE.
    std::unique_ptr<QQuickView> showTab()
    {
        // Set up before the view exists, so a result that arrives while the window is being shown
        // counts and isn't waited for again.
        QSignalSpy computed(m_store.get(), &UsageStore::computed);
        auto window = show("Usage/UsageView", QSize(656, 236));
        if (window && computed.isEmpty()) // coming on screen refreshes the store
            computed.wait(5000);
        return window;
    }

private slots:
    void init() { QmlWarnings::failTest(); }

    void initTestCase()
    {
        reset();
        m_defaults = std::make_unique<Defaults>(TestHome::path() + "/settings.json");
        m_server = std::make_unique<UsageServer>();
        UsageStore::Options options;
        // Reads m_now on every call, so a case moves the store's time by changing that field,
        // without building a new store.
        options.now = [this] { return m_now.value_or(QDateTime::currentDateTimeUtc()); };
        options.oauth.endpoint = m_server->url();
        m_store = std::make_unique<UsageStore>(*m_defaults, options);
        registerStore(m_store.get());
    }

    void nothingFound()
    {
        auto window = showTab();
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        QCOMPARE(texts(root, "claudeNothing"), QStringList{"No Claude Code usage in the last week."});
        QCOMPARE(texts(root, "codexNothing"), QStringList{"No Codex sessions found in ~/.codex."});
        QCOMPARE(texts(root, "limitsOffer"), QStringList{"Show plan limits (%) \u2192"});
        QCOMPARE(texts(root, "note"), (QStringList{"local logs", "rate limits"}));
        // The renderer of the command-line tool draws the same tab.
        OffscreenRenderer::Options options;
        options.singletons = stores();
        options.background = Qt::black;
        const Result<QImage> image
            = OffscreenRenderer::render(OffscreenRenderer::view("Usage/UsageView"), QSize(656, 236), options);
        // The message may be evaluated on a pass too, so error() is read only from a failed
        // result.
        QVERIFY2(image, qPrintable(image ? QString() : image.error().message));
        QCOMPARE(image->size(), QSize(656, 236));
        QVERIFY(drawn(*image) > 0.05);
    }

    void totalsFromLogs()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Just after midnight a minute ago is yesterday: keep every line inside today.
        const QDateTime today = QDateTime(QDate::currentDate(), QTime(0, 0)).toUTC();
        // Run at 00:00:30, ago(120) would fall at 23:58:30 yesterday; the later of the two times
        // gives 00:00:00 today instead.
        const auto ago = [&](int seconds) { return std::max(now.addSecs(-seconds), today); };
        append(claudeProjects() + "/-home-me-app/s.jsonl", claudeLine(ago(120), 1200, "m1", "r1", "claude-opus-4-1"));
        append(claudeProjects() + "/-home-me-app/s.jsonl", claudeLine(ago(60), 34000, "m2", "r2", "claude-opus-4-1"));
        const QJsonObject limits{{"plan_type", "plus"},
                                 {"primary", QJsonObject{{"used_percent", 72.0}, {"window_minutes", 300}}}};
        append(codexSessions() + "/2026/a.jsonl",
               json({{"timestamp", iso(ago(30))},
                     {"payload", QJsonObject{{"type", "token_count"}, {"rate_limits", limits}, {"info", QJsonObject{{"last_token_usage", QJsonObject{{"total_tokens", 2500}}}}}}}}));
        auto window = showTab();
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        QCOMPARE(texts(root, "bigValue"), QStringList{Fmt::tokens(35200)});
        // Only the start is compared, as the time left depends on when the test runs.
        QVERIFY(texts(root, "bigCaption").value(0).startsWith("tokens this 5h block \u00b7 resets in "));
        // The first three values are Claude's: 1200 + 34000 = 35200 tokens in 2 messages, then the
        // model without its "claude-" prefix. The last two are Codex's, both from the one line of
        // 2500 tokens.
        QCOMPARE(texts(root, "statValue"),
                 (QStringList{Fmt::tokens(35200) + " \u00b7 2 msgs", Fmt::tokens(35200), "opus-4-1",
                              "2.5K tokens", "2.5K tokens"}));
        QCOMPARE(texts(root, "note"), (QStringList{"local logs", "plus plan"}));
        QCOMPARE(texts(root, "limitLabel"), QStringList{"5-hour"});
        QCOMPARE(texts(root, "limitPercent"), QStringList{"72%"});
        QCOMPARE(texts(root, "codexAsOf"), QStringList{"limits as of just now"});
        QVERIFY(texts(root, "claudeNothing").isEmpty());
    }

    // The tab left open: its relative texts move on with the clock though no figure changes,
    // and the clock runs only while the tab shows.
    void relativeTextsMoveOnWhileShown()
    {
        reset();
        // A clock that stands still makes the relative texts exact, however slowly the test runs.
        m_now = QDateTime::currentDateTimeUtc();
        // A failed comparison returns from the function at once; the guard still gives the later
        // cases the system clock back.
        const auto restore = qScopeGuard([this] { m_now.reset(); });
        append(claudeProjects() + "/-home-me-app/open.jsonl", claudeLine(m_now->addSecs(-60), 1200, "m3", "r3"));
        // 3h 10m 10s. Counted from its line, stamped 10 seconds back, or from now, it reads 3h
        // 10m, as minutes are rounded down.
        const QJsonObject limits{{"primary", QJsonObject{{"used_percent", 40.0}, {"window_minutes", 300}, {"resets_in_seconds", 3 * 3600 + 610}}}};
        append(codexSessions() + "/2026/open.jsonl",
               json({{"timestamp", iso(m_now->addSecs(-10))},
                     {"payload", QJsonObject{{"type", "token_count"}, {"rate_limits", limits}, {"info", QJsonObject{{"last_token_usage", QJsonObject{{"total_tokens", 2500}}}}}}}}));
        auto window = showTab();
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        // A computation begun before these logs were written may be the one that came in.
        QTRY_COMPARE(texts(root, "limitReset"), QStringList{"resets in 3h 10m"});
        // Kept from before the clock moves: both captions are worked out from this same end, so
        // only the time left may differ.
        const QDateTime blockEnds = m_store->claude().blockEnds.value_or(QDateTime());
        QVERIFY(blockEnds.isValid());
        QCOMPARE(texts(root, "codexAsOf"), QStringList{"limits as of just now"});
        QCOMPARE(texts(root, "bigCaption"), QStringList{"tokens this 5h block \u00b7 resets in " + Fmt::until(blockEnds, *m_now)});
        QVERIFY(m_store->clockRunning());

        *m_now = m_now->addSecs(5 * 60);
        // Called by hand so as not to wait for a timer. The plain comparisons after it need the
        // texts to change within this call: the Codex line is now 5m 10s old and reads "5m ago".
        m_store->tick();
        QCOMPARE(texts(root, "codexAsOf"), QStringList{"limits as of 5m ago"});
        QCOMPARE(texts(root, "limitReset"), QStringList{"resets in 3h 5m"});
        QCOMPARE(texts(root, "bigCaption"), QStringList{"tokens this 5h block \u00b7 resets in " + Fmt::until(blockEnds, *m_now)});

        root->setVisible(false); // another screen over the tab
        QVERIFY(!m_store->clockRunning());
        root->setVisible(true);
        QVERIFY(m_store->clockRunning());
        window.reset(); // the notch closes
        QVERIFY(!m_store->clockRunning());
    }

    void planLimitsAndError()
    {
        QDir().mkpath(TestHome::path() + "/.claude");
        QFile login(TestHome::path() + "/.claude/.credentials.json");
        QVERIFY(login.open(QIODevice::WriteOnly));
        login.write(R"({"claudeAiOauth":{"accessToken":"t"}})");
        login.close();
        // The answer has an Opus and a Sonnet week, but only the Opus one is expected as a row
        // below.
        m_server->body = R"({"five_hour":{"utilization":95},"seven_day":{"utilization":10},)"
                         R"("seven_day_opus":{"utilization":3},"seven_day_sonnet":{"utilization":4}})";
        // Set before the tab shows, so that the refresh on showing already asks for the plan
        // limits.
        m_defaults->setValue("claudeLiveLimits", true);
        auto window = showTab();
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        // The first three rows are Claude's, from the server; the last "5-hour" is Codex's, from
        // the log the case before left behind. The answer comes over the network, hence the
        // retrying comparison.
        QTRY_COMPARE(texts(root, "limitLabel"), (QStringList{"5-hour", "Weekly", "Weekly \u00b7 Opus", "5-hour"}));
        QCOMPARE(texts(root, "note").value(0), QStringLiteral("plan limits"));
        // Claude's logs still hold tokens, but with plan limits on show the big token figure gives
        // way to them.
        QVERIFY(texts(root, "bigValue").isEmpty());
        QVERIFY(texts(root, "limitsOffer").isEmpty()); // the setting is on

        m_server->status = 401;
        m_store->refresh(true);
        QTRY_COMPARE(texts(root, "limitsError"), QStringList{"Usage request failed (HTTP 401)."});
        QVERIFY(texts(root, "limitsOffer").isEmpty());
        QCOMPARE(texts(root, "limitLabel").size(), 4); // the last limits stay on show
        // Turning the setting off brings the offer back, and leaves it off for the cases that
        // follow.
        m_defaults->setValue("claudeLiveLimits", false);
        m_store->refresh();
        QTRY_COMPARE(texts(root, "limitsOffer").size(), 1);
    }

    // The text is rounded but the colour goes by the exact figure: 89.5 reads "90%" and stays
    // orange, while 90.0 reads the same in red. Likewise 69.6 reads "70%" in green. Figures over
    // 100 aren't cut down, and one that isn't a number shows a dash.
    void limitRow_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::newRow("69.6 green") << 69.6 << "70%"
                                    << "#30d158";
        QTest::newRow("89.5 orange") << 89.5 << "90%"
                                     << "#ff9f0a";
        QTest::newRow("90 red") << 90.0 << "90%"
                                << "#ff453a";
        QTest::newRow("0.4") << 0.4 << "0%"
                             << "#30d158";
        QTest::newRow("over 100") << 140.0 << "140%"
                                  << "#ff453a";
        QTest::newRow("not a number") << qQNaN() << "\u2013%"
                                      << "#30d158";
    }

    void limitRow()
    {
        QFETCH(double, percent);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        // Ends 3h 10m from now, but a moment passes before the row works out the time left, which
        // rounded down to the minute gives "3h 9m".
        const LimitWindow window{"5-hour", percent, QDateTime::currentDateTimeUtc().addSecs(3 * 3600 + 600)};
        auto view = show("Usage/LimitRow", QSize(300, 50), {{"window", QVariant::fromValue(window)}});
        QVERIFY(view);
        QQuickItem* percentText = item(view->rootObject(), "limitPercent");
        QCOMPARE(percentText->property("text").toString(), text);
        // QColor::name() gives lower-case "#rrggbb", so the expected colours must be written that
        // way.
        QCOMPARE(percentText->property("color").value<QColor>().name(), colour);
        QCOMPARE(texts(view->rootObject(), "limitReset"), QStringList{"resets in 3h 9m"});
    }
};

HALVANE_TEST_GUI_MAIN(TestUsageView)
#include "tst_usageview.moc"
