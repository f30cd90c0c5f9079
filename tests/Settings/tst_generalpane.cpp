// The General pane's behaviour with a fake application and login item: the launch-at-login
// switch, the panel refresh after a size, display or full-screen change, and the texts that
// follow their settings.

#include "Notch/NotchModel.h"
#include "Platform/Apps/LoginItem.h"
#include "Settings/GeneralPaneModel.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsHost.h"
#include "SettingsFakes.h"
#include "Support/Defaults.h"
#include "Support/Settings/AppSettings.h"
#include "Support/Settings/NotchSettings.h"
#include "TestHome.h"

#include <QSignalSpy>

// Checks the General pane's model with its surroundings replaced by counters and fakes, so a test
// can tell what the model asked for and how often. A Pane wires the model to a settings
// controller, a host that counts refreshes, a notch model and a login item that writes a real file
// at a path the test picks. Settings go through the shared Defaults, which outlive a Pane, so
// tests that change them put them back. The subtitle texts are also checked through static
// functions, which take the desktop or session as an argument and need no Pane.
Q_DECLARE_METATYPE(WaylandSession::Notch)

namespace {

// Does nothing but count, so a test can see that a refresh was asked for, and that it was asked
// for once.
struct FakeSettingsHost final : SettingsHost {
    int layouts = 0;
    int visibilities = 0;
    int welcomes = 0;
    void layoutNotch() override { ++layouts; }
    void updateNotchVisibility() override { ++visibilities; }
    void showWelcome() override { ++welcomes; }
};

// Counts the calls a login item gets, in front of a real one.
struct CountingItem final : LoginItemPort {
    // The real item does the work behind the counters, so tests can check the autostart file
    // itself as well as the number of calls.
    LoginItem real;
    int registers = 0;
    int unregisters = 0;
    explicit CountingItem(const QString& file)
        : real(QStringLiteral("/opt/halvane/halvane"), file)
    {
    }
    // Reading the state isn't counted: showing the pane may ask, but must not register or
    // unregister.
    bool enabled() const override { return real.enabled(); }
    Result<void> registerItem() override
    {
        // Counted before the real call, so a registration that is refused still counts as one
        // attempt.
        ++registers;
        return real.registerItem();
    }
    Result<void> unregisterItem() override
    {
        ++unregisters;
        return real.unregisterItem();
    }
};

// Members are built in this order and destroyed in reverse. The controller and the model come last
// because they are built on the probe, the scheduler and the item above them.
struct Pane {
    FakeProbe probe;
    FakeScheduler scheduler;
    FakeSettingsHost host;
    NotchModel notch{Defaults::shared()};
    CountingItem item;
    SettingsController controller;
    GeneralPaneModel model;

    explicit Pane(const QString& autostart)
        : item(autostart)
        , controller(Defaults::shared(), probe, scheduler)
        , model(Defaults::shared(), item, probe)
    {
        model.setController(&controller);
        model.setHost(&host);
        // With the key not held, the hover text drops the shortcut and says only "Or click it", so
        // the tests that expect Ctrl+Alt+Space depend on this.
        notch.setHeldKeys(true, true); // as the app that took its keys
        model.setNotch(&notch);
    }
};

} // namespace

class TestGeneralPane : public QObject {
    Q_OBJECT

private slots:

    void showingThePaneCallsNothing()
    {
        // Each test uses a folder of its own, as no init() clears the home here: an autostart file
        // left by one test would switch another's login item on.
        Pane pane(TestHome::path() + QStringLiteral("/show/autostart/io.halvane.Halvane.desktop"));
        QVERIFY(!pane.model.launchAtLogin());
        // The counters only go up, so a sum of 0 means that each of them is 0.
        QCOMPARE(pane.item.registers + pane.item.unregisters, 0);
        QCOMPARE(pane.host.layouts + pane.host.visibilities + pane.host.welcomes, 0);
        QCOMPARE(pane.controller.toast(), QString());
    }

    // The switch starts from the file on every showing, and one flip is one call.
    void launchAtLoginRoundTrip()
    {
        const QString file = TestHome::path() + QStringLiteral("/trip/autostart/io.halvane.Halvane.desktop");
        {
            // The block ends this Pane before the next is built, so the second can know the switch
            // is on only from the file.
            Pane pane(file);
            pane.model.setLaunchAtLogin(true);
            QCOMPARE(pane.item.registers, 1);
            QVERIFY(QFile::exists(file));
        }
        Pane again(file);
        QVERIFY(again.model.launchAtLogin());
        again.model.setLaunchAtLogin(false);
        QCOMPARE(again.item.unregisters, 1);
        // The counters belong to the new Pane's item, so the registration made by the first one
        // isn't in them.
        QCOMPARE(again.item.registers, 0);
        QVERIFY(!QFile::exists(file));
    }

    // An unwritable folder (a file stands where it should be): one register call, the refusal
    // in the toast, the switch back off without a second call.
    void refusedRegistrationRevertsOnce()
    {
        const QString folder = TestHome::path() + QStringLiteral("/blocked");
        QVERIFY(QDir().mkpath(folder));
        QFile blocker(folder + QStringLiteral("/autostart"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Pane pane(folder + QStringLiteral("/autostart/io.halvane.Halvane.desktop"));
        QSignalSpy flips(&pane.model, &GeneralPaneModel::launchAtLoginChanged);
        pane.model.setLaunchAtLogin(true);
        QCOMPARE(pane.item.registers, 1);
        // Putting the switch back is a change of the shown state only. Calling unregisterItem()
        // for it would act on an entry that was never made.
        QCOMPARE(pane.item.unregisters, 0);
        QVERIFY(!pane.model.launchAtLogin());
        // Two signals: one as the switch goes on, one as the refusal puts it back.
        QCOMPARE(flips.count(), 2);
        QVERIFY2(pane.controller.toast().startsWith(QStringLiteral("Launch at login: Couldn't create ")),
                 qPrintable(pane.controller.toast()));
    }

    void panelRefreshFollowsSizeDisplayAndFullScreen()
    {
        Pane pane(TestHome::path() + QStringLiteral("/refresh/io.halvane.Halvane.desktop"));
        // Starts from a size other than 1.15, so that the first setScale() below is a real change.
        pane.notch.setScale(1.0);
        // Whatever the setup caused is dropped, and the counts below start from 0.
        pane.host.layouts = pane.host.visibilities = 0;

        pane.model.setScale(1.15);
        QCOMPARE(pane.host.layouts, 1);
        QCOMPARE(pane.host.visibilities, 1);
        QCOMPARE(Defaults::shared().get(Settings::notchScale), 1.15);
        pane.model.setScale(1.15); // the size already chosen
        // Choosing the current size again asks for no second refresh.
        QCOMPARE(pane.host.layouts, 1);

        // Any writer of the display or full-screen rule, not only the pane's controls.
        Defaults::shared().set(Settings::notchDisplay, QStringLiteral("builtin"));
        Defaults::shared().set(Settings::hideInFullScreen, false);
        // One refresh for the size, one for the display and one for the full-screen rule make 3.
        // The settings are written straight to Defaults, so the model must be listening there.
        QCOMPARE(pane.host.layouts, 3);
        QCOMPARE(pane.host.visibilities, 3);
        // The hover settings need no refresh.
        Defaults::shared().set(Settings::openOnHover, false);
        // Still 3: opening on hover changes neither the notch's place nor when it is visible.
        QCOMPARE(pane.host.layouts, 3);
        // The settings are shared with the tests that follow, so they go back to their defaults.
        Defaults::shared().reset(Settings::notchDisplay);
        Defaults::shared().reset(Settings::hideInFullScreen);
        Defaults::shared().reset(Settings::openOnHover);
    }

    void textsFollowTheirSettings_data()
    {
        QTest::addColumn<bool>("hover");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("hoverSubtitle");
        QTest::addColumn<QString>("displaySubtitle");
        QTest::newRow("defaults") << true << "follow"
                                  << "Or click it, or press Ctrl+Alt+Space"
                                  << "Moves to whichever screen your pointer is on";
        QTest::newRow("hover off, built-in") << false << "builtin"
                                             << "Click the notch or press Ctrl+Alt+Space to open it"
                                             << "Stays on the built-in display";
        // Only "follow" gets the pointer text; an unknown value such as "left" reads like
        // "builtin".
        QTest::newRow("any other display value") << true << "left"
                                                 << "Or click it, or press Ctrl+Alt+Space"
                                                 << "Stays on the built-in display";
    }

    void textsFollowTheirSettings()
    {
        QFETCH(bool, hover);
        QFETCH(QString, display);
        QFETCH(QString, hoverSubtitle);
        QFETCH(QString, displaySubtitle);
        // The Pane is built before the settings change, so the texts have to follow the new values
        // and not those found at construction.
        Pane pane(TestHome::path() + QStringLiteral("/texts/io.halvane.Halvane.desktop"));
        Defaults::shared().set(Settings::openOnHover, hover);
        Defaults::shared().set(Settings::notchDisplay, display);
        QCOMPARE(pane.model.hoverSubtitle(), hoverSubtitle);
        QCOMPARE(pane.model.displaySubtitle(), displaySubtitle);
        Defaults::shared().reset(Settings::openOnHover);
        Defaults::shared().reset(Settings::notchDisplay);
    }

    // Where the notch is a layer surface, the pointer is found only as a key or a link opens it,
    // and the display setting says so there.
    void displaySubtitleFollowsWhereTheNotchLives_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<WaylandSession::Notch>("notch");
        QTest::addColumn<QString>("subtitle");
        const QString everywhere = QStringLiteral("Moves to whichever screen your pointer is on");
        QTest::newRow("x11") << "follow" << WaylandSession::Notch::X11 << everywhere;
        QTest::newRow("xwayland") << "follow" << WaylandSession::Notch::XWayland << everywhere;
        QTest::newRow("layer shell") << "follow" << WaylandSession::Notch::LayerShell
                                     << "Moves to the screen your pointer is on as a key or a link opens it";
        // A notch fixed to the built-in display doesn't look for the pointer, so the kind of
        // session makes no difference to this text.
        QTest::newRow("built-in, layer shell") << "builtin" << WaylandSession::Notch::LayerShell
                                               << "Stays on the built-in display";
    }

    void displaySubtitleFollowsWhereTheNotchLives()
    {
        QFETCH(QString, display);
        QFETCH(WaylandSession::Notch, notch);
        // QTEST fetches the expected text from the "subtitle" column itself. The session is passed
        // in, so every kind can be checked whatever desktop runs the test.
        QTEST(GeneralPaneModel::displaySubtitle(display, notch), "subtitle");
    }

    // Through XWayland the compositor keeps the notch over its own full-screen windows, which the
    // app can't see: the full-screen setting says it hides the notch over X11 ones alone.
    void fullScreenSubtitleFollowsWhereTheNotchLives_data()
    {
        QTest::addColumn<WaylandSession::Notch>("notch");
        QTest::addColumn<QString>("subtitle");
        const QString showing = QStringLiteral("While a full-screen app or video is showing");
        QTest::newRow("x11") << WaylandSession::Notch::X11 << showing;
        QTest::newRow("layer shell") << WaylandSession::Notch::LayerShell << showing;
        // Only XWayland gets a text of its own; X11 and the layer shell share the plain one.
        QTest::newRow("xwayland") << WaylandSession::Notch::XWayland
                                  << "Only over full-screen X11 apps: this desktop shows the notch over the others";
    }

    void fullScreenSubtitleFollowsWhereTheNotchLives()
    {
        QFETCH(WaylandSession::Notch, notch);
        QTEST(GeneralPaneModel::fullScreenSubtitle(notch), "subtitle");
    }

    // Where the desktop binds the keys and nothing is bound yet, no text offers a combination
    // that does nothing; the clipboard key says how a desktop's binding steps and pastes.
    // Where another program holds the notch's key (the app's grab was refused), the key isn't
    // offered either.
    void keyTextsFollowTheDesktop_data()
    {
        QTest::addColumn<DesktopShortcut::Desktop>("desktop");
        QTest::addColumn<bool>("held"); // the app holds the notch's key
        QTest::addColumn<QString>("hover");
        QTest::addColumn<QString>("noHover");
        QTest::addColumn<QString>("cycle");
        using D = DesktopShortcut::Desktop;
        // The desktops that bind the key themselves share this ending. On X11 the text speaks of
        // releasing the keys instead, so it isn't used there.
        const QString steps = "each press steps to an older item, and the item shown is pasted 0.8 s after the last press";
        QTest::newRow("X11") << D::X11 << true << "Or click it, or press Ctrl+Alt+Space"
                             << "Click the notch or press Ctrl+Alt+Space to open it"
                             << "Hold Super+Shift and tap V; release to paste";
        // Losing the notch's key changes the two hover texts only; the clipboard text is the same
        // as in the row above.
        QTest::newRow("X11, key held by another program") << D::X11 << false << "Or click it"
                                                          << "Click the notch to open it"
                                                          << "Hold Super+Shift and tap V; release to paste";
        QTest::newRow("shortcuts portal") << D::Portal << true << "Or click it, or press Ctrl+Alt+Space"
                                          << "Click the notch or press Ctrl+Alt+Space to open it"
                                          << "Press Super+Shift+V: " + steps;
        QTest::newRow("shortcuts portal, key refused") << D::Portal << false << "Or click it"
                                                       << "Click the notch to open it"
                                                       << "Press Super+Shift+V: " + steps;
        // These four expect the same texts, so the loop makes one row for each, named after its
        // desktop. Their texts point to the user's own binding even though the key isn't held.
        const std::pair<const char*, D> bindYourOwn[] = {{"sway", D::Sway}, {"GNOME", D::Gnome}, {"KDE", D::Kde}, {"other", D::Other}};
        for (const auto& [name, desktop] : bindYourOwn)
            QTest::newRow(name) << desktop << false << "Or click it, or press the key you bind below"
                                << "Click the notch, or press the key you bind below, to open it"
                                << "Not bound until you bind it (see Clipboard); then " + steps;
    }

    void keyTextsFollowTheDesktop()
    {
        QFETCH(DesktopShortcut::Desktop, desktop);
        QFETCH(bool, held);
        QFETCH(QString, hover);
        QFETCH(QString, noHover);
        QFETCH(QString, cycle);
        // What the desktop offers for keys is worked out once and given to both texts, so the
        // hover and clipboard settings can't disagree about who binds them.
        const DesktopOffers offers = DesktopOffers::of(desktop);
        // The first argument is whether the notch opens on hover, so every row checks the wording
        // for both positions of that switch.
        QCOMPARE(GeneralPaneModel::hoverSubtitle(true, offers.keys, held), hover);
        QCOMPARE(GeneralPaneModel::hoverSubtitle(false, offers.keys, held), noHover);
        QCOMPARE(GeneralPaneModel::cycleSubtitle(offers.keys), cycle);
    }

    void overviewPills()
    {
        Pane pane(TestHome::path() + QStringLiteral("/overview/io.halvane.Halvane.desktop"));
        QCOMPARE(pane.model.agentsPill(), QStringLiteral("Not connected"));
        // No connected agent is shown in amber, while no installed widget, below, stays neutral.
        QCOMPARE(pane.model.agentsTone(), SettingsColor::Tone::Amber);
        QCOMPARE(pane.model.widgetsPill(), QStringLiteral("0 installed"));
        QCOMPARE(pane.model.widgetsTone(), SettingsColor::Tone::Neutral);
        QCOMPARE(pane.model.pastePill(), QStringLiteral("Enabled"));

        pane.probe.agents = 1;
        pane.probe.paste = false;
        // Changing the fake probe alone reaches nobody: the controller asks it again on refresh(),
        // and the pills then follow the controller.
        pane.controller.refresh(); // the window's tick
        // The widget count doesn't come from the probe; it is handed to the controller, so it is
        // set separately.
        pane.controller.setWidgetCount(2);
        QCOMPARE(pane.model.agentsPill(), QStringLiteral("1 connected"));
        QCOMPARE(pane.model.agentsTone(), SettingsColor::Tone::Green);
        QCOMPARE(pane.model.widgetsPill(), QStringLiteral("2 installed"));
        QCOMPARE(pane.model.widgetsTone(), SettingsColor::Tone::Green);
        QCOMPARE(pane.model.pastePill(), QStringLiteral("Off"));
        QCOMPARE(pane.model.pasteTone(), SettingsColor::Tone::Neutral);

        pane.model.go(QStringLiteral("clipboard"));
        QCOMPARE(pane.controller.page(), QStringLiteral("clipboard"));
        // Going to a page is remembered in the settings, so the choice is cleared again.
        Defaults::shared().reset(Settings::settingsPage);
    }
};

HALVANE_TEST_MAIN(TestGeneralPane)
#include "tst_generalpane.moc"
