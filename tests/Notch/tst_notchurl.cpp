/*
 * Checks how a halvane link becomes an action with an optional tab and pid, and how a pid finds
 * its place in a list. Each row of forms_data goes through NotchUrl::parse, with an empty string
 * and -1 standing for an absent tab and pid. The host chooses the action and the query fills in
 * the rest. A bad pid costs only the pid: the action is still given.
 */
#include "Notch/NotchUrl.h"
#include "TestHome.h"

using Action = NotchUrl::Action;
using Parsed = std::optional<Action>;

// Makes the optional known to Qt's meta-type system, so that a test data column can hold it.
Q_DECLARE_METATYPE(Parsed)

class TestNotchUrl : public QObject {
    Q_OBJECT

private slots:
    void forms_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<Parsed>("action");
        QTest::addColumn<QString>("tab"); // key, "" for none
        QTest::addColumn<int>("pid"); // -1 for none

        QTest::newRow("close") << "halvane://close" << Parsed(Action::Close) << "" << -1;
        QTest::newRow("toggle") << "halvane://toggle" << Parsed(Action::Toggle) << "" << -1;
        QTest::newRow("cycle") << "halvane://cycle" << Parsed(Action::ClipCycle) << "" << -1;
        QTest::newRow("settings") << "halvane://settings" << Parsed(Action::Settings) << "" << -1;
        // Another scheme gives no action, even with a host that means something under halvane.
        QTest::newRow("other scheme") << "https://close" << Parsed() << "" << -1;
        QTest::newRow("jump with pid") << "halvane://jump?pid=4242" << Parsed(Action::Jump) << "" << 4242;
        QTest::newRow("jump, pid not a number") << "halvane://jump?pid=abc" << Parsed(Action::Jump) << "" << -1;
        // The number is beyond the 32-bit range, so it counts as no pid instead of wrapping round
        // to a wrong one.
        QTest::newRow("jump, pid too big") << "halvane://jump?pid=99999999999" << Parsed(Action::Jump) << "" << -1;
        QTest::newRow("jump, first pid wins") << "halvane://jump?x=1&pid=7&pid=8" << Parsed(Action::Jump) << "" << 7;
        QTest::newRow("jump without pid") << "halvane://jump" << Parsed(Action::Jump) << "" << -1;
        QTest::newRow("no host") << "halvane:" << Parsed(Action::Open) << "" << -1;
        QTest::newRow("other host, no tab") << "halvane://open" << Parsed(Action::Open) << "" << -1;
        QTest::newRow("title with encoded space") << "halvane://open?tab=Quick%20Tools" << Parsed(Action::Open) << "tools"
                                                  << -1;
        // The host x names no action, so the link opens the notch, as one without a host does.
        QTest::newRow("title without space") << "halvane://x?tab=quicktools" << Parsed(Action::Open) << "tools" << -1;
        QTest::newRow("key, upper case") << "halvane://open?tab=TOOLS" << Parsed(Action::Open) << "tools" << -1;
        QTest::newRow("now playing by title") << "halvane://open?tab=now%20playing" << Parsed(Action::Open) << "media"
                                              << -1;
        QTest::newRow("media by key") << "halvane://open?tab=media" << Parsed(Action::Open) << "media" << -1;
        QTest::newRow("later") << "halvane://open?tab=later" << Parsed(Action::Open) << "later" << -1;
        QTest::newRow("ai usage by title") << "halvane://open?tab=AI%20Usage" << Parsed(Action::Open) << "usage" << -1;
        // A name that matches no tab's key or title becomes a custom key in lower case, with its
        // spaces kept.
        QTest::newRow("unknown is a custom tab") << "halvane://open?tab=Weather" << Parsed(Action::Open)
                                                 << "custom:weather" << -1;
        QTest::newRow("custom keeps spaces") << "halvane://open?tab=My%20Stocks" << Parsed(Action::Open)
                                             << "custom:my stocks" << -1;
        // %25 decodes to a percent sign, which leaves my%20stocks; a second decoding would turn
        // that into "my stocks", a different tab.
        QTest::newRow("encoded percent decoded once") << "halvane://open?tab=My%2520Stocks" << Parsed(Action::Open)
                                                      << "custom:my%20stocks" << -1;
        QTest::newRow("encoded pid digits") << "halvane://jump?pid=%34%32" << Parsed(Action::Jump) << "" << 42;
        // Whitespace around the digits isn't trimmed: the value counts as no pid.
        QTest::newRow("pid with a leading space") << "halvane://jump?pid=%2042" << Parsed(Action::Jump) << "" << -1;
        QTest::newRow("pid with a trailing tab") << "halvane://jump?pid=42%09" << Parsed(Action::Jump) << "" << -1;
        QTest::newRow("empty tab value") << "halvane://open?tab=" << Parsed(Action::Open) << "" << -1;
    }

    void forms()
    {
        QFETCH(QString, url);
        QFETCH(QString, tab);
        QFETCH(int, pid);
        const NotchUrl parsed = NotchUrl::parse(QUrl(url));
        QTEST(parsed.action, "action");
        QCOMPARE(parsed.tab ? parsed.tab->key() : QString(), tab);
        QCOMPARE(parsed.pid ? int(*parsed.pid) : -1, pid);
    }

    void jumpTargets()
    {
        const QList<std::optional<qint32>> pids{100, std::nullopt, 200, std::nullopt};
        QCOMPARE(NotchUrl::jumpIndex(pids, 200), std::optional<qsizetype>(2));
        // With no pid asked for, the first entry that has none is taken: index 1 here, not 3.
        QCOMPARE(NotchUrl::jumpIndex(pids, std::nullopt), std::optional<qsizetype>(1));
        // A pid that isn't listed finds nothing; it doesn't fall back to an entry without a pid.
        QCOMPARE(NotchUrl::jumpIndex(pids, 300), std::nullopt);
        QCOMPARE(NotchUrl::jumpIndex({1, 2}, std::nullopt), std::nullopt);
    }
};

HALVANE_TEST_MAIN(TestNotchUrl)
#include "tst_notchurl.moc"
