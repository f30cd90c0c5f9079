// The AI Usage, Clipboard and Later panes' models, over a real usage store and clip cycler with
// the keyboard, the global keys and the application faked.

#include "Notch/ClipCycler.h"
#include "Notch/NotchModel.h"
#include "PaneFakes.h"
#include "Platform/GlobalKeys.h"
#include "Platform/ClipboardService.h"
#include "Platform/PasteKeyboard.h"
#include "Settings/ClipboardPaneModel.h"
#include "Settings/LaterPaneModel.h"
#include "Settings/SettingValues.h"
#include "Settings/UsagePaneModel.h"
#include "Support/Defaults.h"
#include "Support/Settings/AgentSettings.h"
#include "Support/Settings/ClipboardSettings.h"
#include "Support/Settings/LaterSettings.h"
#include "TestHome.h"
#include "Usage/UsageStore.h"
#include "Widgets/BrowserTabs.h"

#include <QSignalSpy>

namespace {

// Registers no real key. grab() answers from taken at the moment it is called, so the tests set
// taken before they switch the cycler on.
class FakeKeys final : public GlobalKeys {
public:
    bool grab(quint32, Qt::KeyboardModifiers) override { return !taken; }
    void ungrab(quint32, Qt::KeyboardModifiers) override { }
    bool taken = false;
};

// Touches no display. typing can be flipped while a pane is alive, which is how a test changes the
// answer of canType(). typePaste() drops its Done callback uncalled, so no paste ever completes
// here.
class FakeKeyboard final : public PasteKeyboard {
public:
    bool superAndShiftHeld() override { return false; }
    bool canType() override { return typing; }
    std::pair<QString, QString> focusedWindowClass() override { return {}; }
    void typePaste(PasteKeys::Stroke, Done) override { }
    void bell() override { }
    bool typing = true;
};

// One object stands in for both things the cycler talks to. With count() at 0 there is no entry to
// step to, so the tests see only the cycler's key handling.
class NoHistory final : public ClipCycler::History, public ClipCycler::Notch {
public:
    int count() const override { return 0; }
    void copyBack(int, bool) override { }
    void openClipboard() override { }
    void close() override { }
};

// The running application's clip cycler, its trigger held by another program or not.
struct Cycler {
    // The cycler keeps company with everything declared above it and is built from those members,
    // so it must stay last: members are made in order of declaration and destroyed in reverse.
    NotchModel model{Defaults::shared()};
    NoHistory history;
    FakeKeyboard keyboard;
    FakeKeys keys;
    ClipCycler cycler{history, model, history, keyboard, keys};
};

} // namespace

// The tests share one Defaults::shared(), and each makes its own pane over fakes of its own, so
// state passes between tests only through the settings that init() resets.
class TestSmallPanes : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // These are the settings the tests below write. A test that writes another shared setting
        // has to add it here, or its value carries over into the next test.
        for (const auto& setting : {Settings::claudeLiveLimits, Settings::clipCycleEnabled, Settings::laterCloseTabs})
            Defaults::shared().reset(setting);
    }

    void liveLimitsForceARefreshOnEveryChange()
    {
        // The lambda below captures this variable by reference, so assigning to now moves the
        // store's clock. It must be declared before the store, to outlive it.
        QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        UsageStore::Options options;
        options.now = [&now] { return now; };
        options.oauth.credentialsPath = TestHome::path() + "/no-login.json"; // fails at once, nothing sent
        UsageStore usage(Defaults::shared(), options);
        Defaults::shared().set(Settings::claudeLiveLimits, true);
        UsagePaneModel pane(usage, Defaults::shared());
        // Showing the pane fetches nothing.
        QCOMPARE(pane.liveLimits(), true);
        // No fetch time at all shows that building the pane over an enabled setting isn't taken
        // for a change.
        QCOMPARE(usage.lastLimitsFetch(), std::nullopt);

        // The setting is already on, so it has to go off first: switching on what is on forces no
        // refresh, as the end of this test checks.
        pane.setLiveLimits(false);
        pane.setLiveLimits(true);
        QCOMPARE(usage.lastLimitsFetch(), std::optional<QDateTime>(now));
        // The fetch time is recorded within the call, but the failure arrives later, so the one is
        // compared directly and this one is waited for.
        QTRY_VERIFY(usage.claude().limitsError.has_value());

        // Off drops the failed limits at once; on again fetches at once though the last fetch
        // is seconds old (a refresh of its own would wait five minutes).
        now = now.addSecs(10);
        pane.setLiveLimits(false);
        QCOMPARE(usage.claude().limitsError, std::nullopt);
        // The clock now reads 9:00:20: off came at 9:00:10 and the last fetch was at 9:00:00. Only
        // a forced refresh can move lastLimitsFetch() after so short a gap.
        now = now.addSecs(10);
        // The write bypasses setLiveLimits(), so the refresh has to hang on the setting's change
        // and not on the pane's setter.
        Defaults::shared().set(Settings::claudeLiveLimits, true); // another writer: the same
        QCOMPARE(usage.lastLimitsFetch(), std::optional<QDateTime>(now));

        // The same value again is no change.
        const QDateTime fetched = now;
        // At 9:00:30 the setting is already on, so the last fetch must stay at 9:00:20.
        now = now.addSecs(10);
        pane.setLiveLimits(true);
        QCOMPARE(usage.lastLimitsFetch(), std::optional<QDateTime>(fetched));
    }

    void cycleTaken_data()
    {
        QTest::addColumn<bool>("cycling");
        QTest::addColumn<bool>("withCycler");
        QTest::addColumn<bool>("keyTaken");
        QTest::addColumn<bool>("expected");
        // The warning needs all three at once: cycling on, a cycler to ask, and the key held
        // elsewhere. Each row after this one takes away a single condition.
        QTest::newRow("on, held elsewhere") << true << true << true << true;
        QTest::newRow("on, free") << true << true << false << false;
        QTest::newRow("off, held elsewhere") << false << true << true << false;
        QTest::newRow("on, no cycler") << true << false << true << false;
    }

    void cycleTaken()
    {
        QFETCH(bool, cycling);
        QFETCH(bool, withCycler);
        QFETCH(bool, keyTaken);
        QFETCH(bool, expected);
        Cycler app;
        app.keys.taken = keyTaken;
        // The cycler is switched by hand and the setting stored separately, both before the pane
        // is made, so the pane only has to read a state that is already in place.
        app.cycler.setEnabled(cycling);
        FakeHost host;
        // The host is there either way; it just has no cycler to offer. A pane with no host at all
        // is tried in the next test.
        host.cycler = withCycler ? &app.cycler : nullptr;
        Defaults::shared().set(Settings::clipCycleEnabled, cycling);
        ClipboardPaneModel pane(Defaults::shared(), app.keyboard, ClipboardService::shared(), &host);
        QCOMPARE(pane.cycleTaken(), expected);
        // The subtitle opens with the warning exactly when cycleTaken() is true, so the two can't
        // tell the user different things.
        QCOMPARE(pane.cycleSubtitle().startsWith("Another app or your desktop already uses Super+Shift+V."), expected);
    }

    void switchingCyclingMovesTheCyclerAndTheWarning()
    {
        Cycler app;
        app.keys.taken = true;
        FakeHost host;
        host.cycler = &app.cycler;
        // Stored as off, so that setClipCycle(true) below is a real change.
        Defaults::shared().set(Settings::clipCycleEnabled, false);
        ClipboardPaneModel pane(Defaults::shared(), app.keyboard, ClipboardService::shared(), &host);
        QCOMPARE(pane.cycleTaken(), false);

        pane.setClipCycle(true);
        // A refused key doesn't switch the cycler off: enabled() says what was asked for,
        // cycleTaken() that the key wasn't to be had.
        QVERIFY(app.cycler.enabled());
        QCOMPARE(pane.cycleTaken(), true);
        QCOMPARE(pane.cycleSubtitle(),
                 QString("Another app or your desktop already uses Super+Shift+V. Free it there first."));

        pane.setClipCycle(false);
        QVERIFY(!app.cycler.enabled());
        QCOMPARE(pane.cycleTaken(), false);
        QCOMPARE(pane.cycleSubtitle(),
                 QString("Hold Super+Shift and tap V (or →) to step through history; release to paste"));

        // Without a running application the switch only stores the setting.
        ClipboardPaneModel alone(Defaults::shared(), app.keyboard, ClipboardService::shared(), nullptr);
        alone.setClipCycle(true);
        QCOMPARE(Defaults::shared().get(Settings::clipCycleEnabled), true);
        // The key is still marked as taken, but with no host there is no cycler to learn it from,
        // so no warning shows.
        QCOMPARE(alone.cycleTaken(), false);
    }

    void pastePermissionFollowsTheDisplay()
    {
        FakeKeyboard keyboard;
        keyboard.typing = false;
        ClipboardPaneModel pane(Defaults::shared(), keyboard, ClipboardService::shared(), nullptr);
        QCOMPARE(pane.canPaste(), false);
        QSignalSpy changed(&pane, &ClipboardPaneModel::canPasteChanged);
        // The fake keyboard sends no signal, so the pane can learn of this only by asking again.
        // Three poll intervals leave room for a slow machine.
        keyboard.typing = true;
        QTRY_COMPARE_WITH_TIMEOUT(pane.canPaste(), true, 3 * ClipboardPaneModel::pollMs);
        QCOMPARE(changed.count(), 1);
    }

    void remindersTrailing_data()
    {
        using A = LaterPaneModel::Access;
        using T = LaterPaneModel::Trailing;
        QTest::addColumn<A>("access");
        QTest::addColumn<T>("trailing");
        QTest::newRow("full access") << A::fullAccess << T::allowed;
        QTest::newRow("write only asks for full access") << A::writeOnly << T::allow;
        QTest::newRow("not determined") << A::notDetermined << T::allow;
        QTest::newRow("restricted") << A::restricted << T::openPrivacySettings;
        QTest::newRow("denied") << A::denied << T::openPrivacySettings;
    }

    void remindersTrailing()
    {
        QFETCH(LaterPaneModel::Access, access);
        QFETCH(LaterPaneModel::Trailing, trailing);
        // trailingFor() needs no pane, so the mapping can be checked for every access listed,
        // including those this system doesn't report.
        QCOMPARE(LaterPaneModel::trailingFor(access), trailing);
    }

    void laterPaneOnThisSystem()
    {
        FakeHost host;
        LaterPaneModel pane(BrowserTabs::system(), Defaults::shared(), &host);
        // The calendar layer always grants access, and no browser's tabs can be read here.
        QCOMPARE(pane.remindersTrailing(), LaterPaneModel::Trailing::allowed);
        QCOMPARE(pane.showCloseTabs(), false);
        QCOMPARE(LaterPaneModel::storedIn(), QString("~/.halvane/later.json"));
        // Closing tabs is a switch bound to the setting as stored.
        SettingValues values(Defaults::shared());
        SettingValue* closeTabs = values.of(QStringLiteral("laterCloseTabs"));
        QVERIFY(closeTabs);
        QCOMPARE(closeTabs->value(), QVariant(true));
        QSignalSpy changed(closeTabs, &SettingValue::valueChanged);
        // The write lands in the shared settings within the call and is announced once, hence no
        // waiting below.
        closeTabs->setValue(false);
        QCOMPARE(Defaults::shared().get(Settings::laterCloseTabs), false);
        QCOMPARE(changed.count(), 1);
        pane.requestAccess();
        // The request goes to the host even though access is already granted here.
        QCOMPARE(host.calls, QStringList{"reminders"});
    }

    // The Later key is named beside closing the saved tabs only while the app holds it, and the
    // text follows as the app takes or loses it.
    void closeTabsNamesTheLaterKeyOnlyWhileHeld()
    {
        NotchModel notch{Defaults::shared()};
        LaterPaneModel pane(BrowserTabs::system(), Defaults::shared(), nullptr, &notch);
        QSignalSpy changed(&pane, &LaterPaneModel::closeTabsSubtitleChanged);
        const QString withoutKey = "“From browser” moves tabs into Later instead of copying them";
        QCOMPARE(pane.closeTabsSubtitle(), withoutKey);
        // The second flag stands for the Later key. (false, true) names Ctrl+Alt+L in the text,
        // and (true, false) below takes it out again, so the first flag alone has no say in this
        // subtitle.
        notch.setHeldKeys(false, true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(pane.closeTabsSubtitle(), "Ctrl+Alt+L and “From browser” move tabs into Later instead of copying them");
        notch.setHeldKeys(true, false);
        QCOMPARE(pane.closeTabsSubtitle(), withoutKey);
        // Without the notch's model no key is named.
        QCOMPARE(LaterPaneModel(BrowserTabs::system(), Defaults::shared(), nullptr).closeTabsSubtitle(), withoutKey);
    }
};

HALVANE_TEST_MAIN(TestSmallPanes)
#include "tst_smallpanes.moc"
