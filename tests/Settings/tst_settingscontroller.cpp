// The settings window's state without a window: the page follows the setting from any writer,
// Back and Forward, the search, the toast's four seconds, and what the badges, footer and pill
// say for the agents the system reports.

#include "Settings/SettingsController.h"
#include "SettingsFakes.h"
#include "Support/Defaults.h"
#include "Support/Settings/AppSettings.h"
#include "TestHome.h"

#include <QSignalSpy>

using SettingsPage::Page;

namespace {

struct Window {
    Defaults defaults;
    FakeProbe probe;
    FakeScheduler scheduler;
    std::unique_ptr<SettingsController> controller;

    explicit Window(const QString& name)
        : defaults(TestHome::path() + QStringLiteral("/") + name + QStringLiteral(".json"))
    {
    }
    SettingsController& open()
    {
        controller = std::make_unique<SettingsController>(defaults, probe, scheduler);
        return *controller;
    }
};

} // namespace

class TestSettingsController : public QObject {
    Q_OBJECT

private slots:
    void historyBackForwardAndANewPageEmptiesForward()
    {
        Window w(QStringLiteral("history"));
        SettingsController& c = w.open();
        QCOMPARE(c.page(), QStringLiteral("general"));
        QVERIFY(!c.canGoBack() && !c.canGoForward());
        c.go(QStringLiteral("agents"));
        c.go(QStringLiteral("clipboard"));
        QCOMPARE(c.backStack(), (QList<Page>{Page::general, Page::agents}));

        c.goBack();
        QCOMPARE(c.page(), QStringLiteral("agents"));
        QVERIFY(c.canGoForward());
        c.goBack();
        QCOMPARE(c.page(), QStringLiteral("general"));
        QVERIFY(!c.canGoBack());
        c.goBack(); // nothing to go back to
        QCOMPARE(c.page(), QStringLiteral("general"));
        c.goForward();
        QCOMPARE(c.page(), QStringLiteral("agents"));
        QCOMPARE(c.forwardStack(), QList<Page>{Page::clipboard});
        QCOMPARE(w.defaults.get(Settings::settingsPage), QStringLiteral("agents"));

        c.go(QStringLiteral("about"));
        QVERIFY(!c.canGoForward());
        QCOMPARE(c.backStack(), (QList<Page>{Page::general, Page::agents}));
    }

    // Another part of the app opens a page while a query is typed: the page switches, the old
    // one is recorded, the search empties and the column scrolls up.
    void outsideWriteIsAnOrdinaryChange()
    {
        Window w(QStringLiteral("outside"));
        SettingsController& c = w.open();
        c.setSearch(QStringLiteral("clip"));
        QSignalSpy scrolled(&c, &SettingsController::scrollToTop);
        w.defaults.set(Settings::settingsPage, QStringLiteral("tabs"));
        QCOMPARE(c.page(), QStringLiteral("tabs"));
        QCOMPARE(c.search(), QString());
        QCOMPARE(c.backStack(), QList<Page>{Page::general});
        QCOMPARE(scrolled.count(), 1);
    }

    void samePageAgainKeepsTheSearch()
    {
        Window w(QStringLiteral("same"));
        SettingsController& c = w.open();
        c.go(QStringLiteral("later"));
        c.setSearch(QStringLiteral("rem"));
        QSignalSpy changed(&c, &SettingsController::pageChanged);
        c.go(QStringLiteral("later"));
        QCOMPARE(c.search(), QStringLiteral("rem"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(c.backStack(), QList<Page>{Page::general});
    }

    // A stored value naming no page shows General, and leaving it records nothing.
    void unknownPageShowsGeneralAndIsNotRecorded()
    {
        Window w(QStringLiteral("unknown"));
        w.defaults.set(Settings::settingsPage, QStringLiteral("General"));
        SettingsController& c = w.open();
        QCOMPARE(c.page(), QStringLiteral("general"));
        QCOMPARE(c.title(), QStringLiteral("General"));
        QCOMPARE(c.pillText(), QStringLiteral("Running"));
        QCOMPARE(SettingsController::paneFile(c.current()), QStringLiteral("GeneralPane.qml"));

        c.go(QStringLiteral("agents"));
        QVERIFY(!c.canGoBack());
        // Leaving a page for an unknown value records the page; leaving the unknown value
        // records nothing.
        w.defaults.set(Settings::settingsPage, QStringLiteral("nowhere"));
        QCOMPARE(c.page(), QStringLiteral("general"));
        w.defaults.set(Settings::settingsPage, QStringLiteral("about"));
        QCOMPARE(c.backStack(), QList<Page>{Page::agents});
        QCOMPARE(c.page(), QStringLiteral("about"));
    }

    void searchFiltersTheSidebar()
    {
        Window w(QStringLiteral("search"));
        SettingsController& c = w.open();
        c.setSearch(QStringLiteral("tabs"));
        QCOMPARE(c.sidebarRows(), (QStringList{"#General", "tabs", "#Tools", "later"}));
        c.setSearch(QStringLiteral("xyz"));
        QCOMPARE(c.sidebarRows(), QStringList{});
        QCOMPARE(c.page(), QStringLiteral("general")); // the detail column stays
        c.setSearch({});
        QCOMPARE(c.sidebarRows().count(), 4 + 7);
    }

    // A second text two seconds after the first stays its own four seconds; the same text set
    // again after a clear goes four seconds after it was first set.
    void toastKeepsItsFourSeconds()
    {
        Window w(QStringLiteral("toast"));
        SettingsController& c = w.open();
        c.setToast(QStringLiteral("one"));
        w.scheduler.advance(2000);
        c.setToast(QStringLiteral("two"));
        w.scheduler.advance(2100);
        QCOMPARE(c.toast(), QStringLiteral("two"));
        w.scheduler.advance(1900);
        QCOMPARE(c.toast(), QString());

        c.setToast(QStringLiteral("three"));
        w.scheduler.advance(1000);
        c.setToast({});
        c.setToast(QStringLiteral("three"));
        w.scheduler.advance(3000);
        QCOMPARE(c.toast(), QString());

        // The shown text set again is no change and schedules nothing.
        c.setToast(QStringLiteral("four"));
        const auto jobs = w.scheduler.jobs.count();
        c.setToast(QStringLiteral("four"));
        QCOMPARE(w.scheduler.jobs.count(), jobs);
    }

    void agentsBadgeFooterAndPill_data()
    {
        QTest::addColumn<int>("agents");
        QTest::addColumn<bool>("cursor");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<SettingsColor::Tone>("tone");
        QTest::newRow("none") << 0 << false << "0/3"
                              << "No agents connected"
                              << "Not connected" << SettingsColor::Tone::Amber;
        QTest::newRow("none, Cursor") << 0 << true << "0/4"
                                      << "No agents connected"
                                      << "Not connected" << SettingsColor::Tone::Amber;
        QTest::newRow("one") << 1 << false << "1/3"
                             << "1 agent connected"
                             << "1 connected" << SettingsColor::Tone::Green;
        QTest::newRow("two") << 2 << false << "2/3"
                             << "2 agents connected"
                             << "2 connected" << SettingsColor::Tone::Green;
        QTest::newRow("two, Cursor") << 2 << true << "2/4"
                                     << "2 agents connected"
                                     << "2 connected" << SettingsColor::Tone::Green;
    }

    void agentsBadgeFooterAndPill()
    {
        QFETCH(int, agents);
        QFETCH(bool, cursor);
        QFETCH(QString, badge);
        QFETCH(QString, footer);
        QFETCH(QString, pill);
        QFETCH(SettingsColor::Tone, tone);
        Window w(QStringLiteral("agents-") + QTest::currentDataTag());
        w.defaults.set(Settings::settingsPage, QStringLiteral("agents"));
        SettingsController& c = w.open();
        // The count is taken again on the window's tick, not only when it opens.
        w.probe.agents = agents;
        w.probe.cursor = cursor;
        c.refresh();
        QCOMPARE(c.badge(QStringLiteral("agents")), badge);
        QCOMPARE(c.footerText(), footer);
        QCOMPARE(c.pillText(), pill);
        QCOMPARE(c.pillTone(), tone);
    }

    void otherBadgesAndPills()
    {
        Window w(QStringLiteral("badges"));
        SettingsController& c = w.open();
        QCOMPARE(c.badge(QStringLiteral("tabs")), QString());
        c.setWidgetCount(3);
        QCOMPARE(c.badge(QStringLiteral("tabs")), QStringLiteral("3"));
        QCOMPARE(c.badge(QStringLiteral("usage")), QString());

        c.go(QStringLiteral("clipboard"));
        QCOMPARE(c.pillText(), QStringLiteral("Ready"));
        w.probe.paste = false;
        c.refresh();
        QCOMPARE(c.pillText(), QStringLiteral("Needs XTest"));
        QCOMPARE(c.pillTone(), SettingsColor::Tone::Amber);
        c.go(QStringLiteral("tabs"));
        QCOMPARE(c.pillText(), QString());
    }
};

HALVANE_TEST_MAIN(TestSettingsController)
#include "tst_settingscontroller.moc"
