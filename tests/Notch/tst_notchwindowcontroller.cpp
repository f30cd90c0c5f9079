#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"
#include "Notch/NotchWindowController.h"
#include "NotchFakes.h"
#include "Support/Defaults.h"
#include "Support/Settings/NotchSettings.h"
#include "TestHome.h"

namespace {

using Kind = NotchTab::Kind;

void setSetting(const char* key, const QVariant& value)
{
    Defaults::shared().setValue(QString::fromLatin1(key), value);
}

} // namespace

class TestNotchWindowController : public QObject {
    Q_OBJECT

    struct Rig : ControllerRig {
        using ControllerRig::ControllerRig;
        QPoint notchCentre() const { return controller->hotRect().center().toPoint(); }
    };

private slots:
    void init()
    {
        // Every setting the process declares, which holds each one the controller reads.
        for (const AnySetting& setting : UserSettings::all())
            Defaults::shared().remove(UserSettings::keyOf(setting).toString());
    }

    void placement_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<int>("topPanel");
        QTest::addColumn<QSizeF>("notch");
        QTest::addColumn<QRect>("frame");
        QTest::newRow("1920x1080, 27 panel")
            << QRect(0, 0, 1920, 1080) << 27 << QSizeF(180, 27) << QRect(580, 0, 760, 350);
        QTest::newRow("hidden panel") << QRect(0, 0, 1366, 768) << 0 << QSizeF(180, 24) << QRect(303, 0, 760, 350);
        QTest::newRow("tall panel") << QRect(0, 0, 2560, 1440) << 40 << QSizeF(180, 32) << QRect(900, 0, 760, 350);
        QTest::newRow("offset screen") << QRect(1920, 200, 1280, 1024) << 25 << QSizeF(180, 25)
                                       << QRect(2180, 200, 760, 350);
    }

    void placement()
    {
        QFETCH(QRect, geometry);
        QFETCH(int, topPanel);
        QFETCH(QSizeF, notch);
        QFETCH(QRect, frame);
        Rig rig({screen("DP-1", geometry, topPanel, false, true)});
        QCOMPARE(rig.model.notchSize(), notch);
        QVERIFY(!rig.model.hasNotch());
        QCOMPARE(rig.panel.frameRect, frame);
        QVERIFY(rig.panel.visible);
        // Closed: only the hover area beneath the notch takes clicks.
        QCOMPARE(rig.panel.input, QRegion(rig.controller->hotRect().toAlignedRect()));
        QCOMPARE(rig.controller->hotRect().top(), double(geometry.top()));
        QCOMPARE(rig.controller->hotRect().width(), notch.width() + 40);
    }

    void screenChoice_data()
    {
        QTest::addColumn<QList<ScreenFacts>>("screens");
        QTest::addColumn<QString>("expected");
        const auto laptop = screen("eDP-1", {0, 0, 1920, 1080}, 27, true, false);
        const auto external = screen("HDMI-1", {1920, 0, 2560, 1440}, 27, false, true);
        const auto other = screen("DP-2", {4480, 0, 1920, 1080}, 27);
        QTest::newRow("laptop panel wins over primary") << QList{external, laptop} << "eDP-1";
        QTest::newRow("else primary") << QList{other, external} << "HDMI-1";
        QTest::newRow("else first") << QList{other} << "DP-2";
    }

    void screenChoice()
    {
        QFETCH(QList<ScreenFacts>, screens);
        QFETCH(QString, expected);
        Rig rig(screens);
        QCOMPARE(rig.controller->chosenScreen()->name, expected);
    }

    void noScreenDoesNothing()
    {
        Rig rig(QList<ScreenFacts>{});
        QCOMPARE(rig.controller->rect(100, 100), QRectF(0, 0, 0, 0));
        rig.pointer.moveTo({10, 10});
        QVERIFY(!rig.model.expanded());
    }

    void followsPointerUnlessPinned()
    {
        const auto laptop = screen("eDP-1", {0, 0, 1920, 1080}, 27, true);
        const auto external = screen("HDMI-1", {1920, 0, 2560, 1440}, 30);
        {
            Rig rig({laptop, external});
            rig.pointer.moveTo({3000, 700});
            QCOMPARE(rig.controller->chosenScreen()->name, QStringLiteral("HDMI-1"));
            QCOMPARE((rig.panel.frameRect.x() + rig.panel.frameRect.width() / 2), 1920 + 1280);
            QCOMPARE(rig.model.notchSize(), QSizeF(180, 30));
            // Unplugged: back to the laptop panel.
            rig.screens.set({laptop});
            QCOMPARE((rig.panel.frameRect.x() + rig.panel.frameRect.width() / 2), 960);
        }
        setSetting("notchDisplay", QStringLiteral("builtin"));
        Rig rig({laptop, external});
        rig.pointer.moveTo({3000, 700});
        QCOMPARE(rig.controller->chosenScreen()->name, QStringLiteral("eDP-1"));
        rig.controller->expand(std::nullopt, true);
        QCOMPARE((rig.panel.frameRect.x() + rig.panel.frameRect.width() / 2), 960);
    }

    // The size, display and full-screen rule as another writer stores them (another tool, a hand
    // edit, the settings window closed or open): the panel is re-placed, hidden or shown at once,
    // without waiting for a move of the pointer or a change of the desktop.
    void settingsOfAnyWriterApplyAtOnce()
    {
        Rig rig({screen("eDP-1", {0, 0, 1920, 1080}, 27, true), screen("HDMI-1", {1920, 0, 2560, 1440}, 30)});
        rig.pointer.moveTo({3000, 700});
        QCOMPARE(rig.panel.frameRect.x() + rig.panel.frameRect.width() / 2, 1920 + 1280);
        Defaults other(Defaults::defaultFilePath());
        other.set(Settings::notchDisplay, QStringLiteral("builtin"));
        QTRY_COMPARE(rig.panel.frameRect.x() + rig.panel.frameRect.width() / 2, 960);
        other.set(Settings::notchScale, 1.15);
        QTRY_COMPARE(rig.panel.frameRect.width(), qRound(NotchGeometry::windowSize(1.15).width()));

        rig.desktop.fullScreen << QRect(0, 0, 1920, 1080);
        other.set(Settings::hideInFullScreen, false);
        QVERIFY(rig.panel.visible);
        other.set(Settings::hideInFullScreen, true);
        QTRY_VERIFY(!rig.panel.visible);
        other.set(Settings::hideInFullScreen, false);
        QTRY_VERIFY(rig.panel.visible);
    }

    void openNotchDoesNotMoveScreens()
    {
        Rig rig({screen("eDP-1", {0, 0, 1920, 1080}, 27, true), screen("HDMI-1", {1920, 0, 1920, 1080}, 27)});
        rig.controller->expand(std::nullopt, false);
        rig.pointer.moveTo({2500, 500});
        QCOMPARE(rig.controller->chosenScreen()->name, QStringLiteral("eDP-1"));
        rig.controller->collapse();
        rig.pointer.moveTo({2501, 500});
        QCOMPARE(rig.controller->chosenScreen()->name, QStringLiteral("HDMI-1"));
    }

    void hoverOpensAfterDelay()
    {
        Rig rig;
        setSetting("hoverDelay", 0.45);
        rig.pointer.moveTo(rig.notchCentre());
        QVERIFY(rig.controller->hoverWork().isPending());
        QCOMPARE(rig.controller->hoverWork().interval(), 450);
        QVERIFY(!rig.model.expanded());
        rig.controller->runHoverWork();
        QVERIFY(rig.model.expanded());
        QVERIFY(!rig.panel.focused); // a hover never takes the keyboard
        QCOMPARE(rig.panel.input, QRegion(rig.controller->expandedRect().toAlignedRect()));
    }

    void hoverDelayCountsFromFirstEntry()
    {
        Rig rig;
        rig.pointer.moveTo(rig.notchCentre());
        QCOMPARE(rig.controller->hoverWork().interval(), 150);
        rig.pointer.moveTo(rig.notchCentre() + QPoint(3, 0));
        QVERIFY(rig.controller->hoverWork().isPending());
        QCOMPARE(rig.controller->hoverWork().schedules(), 1); // not restarted by the second move
        rig.pointer.moveTo({100, 600});
        rig.pointer.moveTo(rig.notchCentre());
        QCOMPARE(rig.controller->hoverWork().schedules(), 2); // leaving and re-entering restarts it
    }

    void leavingCancelsHover()
    {
        Rig rig;
        rig.pointer.moveTo(rig.notchCentre());
        rig.pointer.moveTo({100, 600});
        QVERIFY(!rig.controller->hoverWork().isPending());
        setSetting("openOnHover", false);
        rig.pointer.moveTo(rig.notchCentre());
        QVERIFY(!rig.controller->hoverWork().isPending());
    }

    void dragOpens_data()
    {
        QTest::addColumn<bool>("files");
        QTest::addColumn<QString>("tab");
        QTest::newRow("files open the shelf") << true << "shelf";
        QTest::newRow("text opens later") << false << "later";
    }

    void dragOpens()
    {
        QFETCH(bool, files);
        QFETCH(QString, tab);
        setSetting("openOnHover", false);
        Rig rig;
        rig.host.dragFiles = files;
        rig.pointer.moveTo(rig.notchCentre(), true);
        QCOMPARE(rig.controller->hoverWork().interval(), 50);
        rig.controller->runHoverWork();
        QVERIFY(rig.model.expanded());
        QCOMPARE(rig.model.tabKey(), tab);
    }

    void leaveCloses_data()
    {
        QTest::addColumn<bool>("dragging");
        QTest::addColumn<int>("delay");
        QTest::newRow("pointer") << false << 350;
        QTest::newRow("while dragging") << true << 800;
    }

    void leaveCloses()
    {
        QFETCH(bool, dragging);
        QFETCH(int, delay);
        Rig rig;
        rig.controller->expand(std::nullopt, false);
        rig.pointer.moveTo(rig.notchCentre());
        QVERIFY(rig.model.engaged());
        rig.pointer.moveTo({100, 900}, dragging);
        QCOMPARE(rig.controller->collapseWork().interval(), delay);
        rig.controller->runCollapseWork();
        QVERIFY(!rig.model.expanded());
    }

    // A menu drawn over the panel holds the notch open wherever the pointer goes, also when the
    // closing was already on its way; once the menu closes, leaving closes the notch again.
    void openMenuHoldsItOpen()
    {
        Rig rig;
        rig.controller->expand(std::nullopt, false);
        rig.pointer.moveTo(rig.notchCentre());
        rig.pointer.moveTo({100, 900});
        QVERIFY(rig.controller->collapseWork().isPending());
        rig.host.popup = true;
        rig.controller->runCollapseWork();
        QVERIFY(rig.model.expanded());
        rig.pointer.moveTo({120, 900});
        QVERIFY(!rig.controller->collapseWork().isPending());
        rig.host.popup = false;
        rig.pointer.moveTo({140, 900});
        rig.controller->runCollapseWork();
        QVERIFY(!rig.model.expanded());
    }

    // A text field of the panel that takes the keys while the closing is on its way holds the
    // notch open, as it does when it takes them before the pointer leaves.
    void fieldTakingTheKeysHoldsAClosingOnItsWay()
    {
        Rig rig;
        rig.controller->expand(std::nullopt, false);
        rig.pointer.moveTo(rig.notchCentre());
        rig.pointer.moveTo({100, 900});
        QVERIFY(rig.controller->collapseWork().isPending());
        rig.model.setOpenedByHotkey(true);
        rig.controller->runCollapseWork();
        QVERIFY(rig.model.expanded());
    }

    void returningWithinDelayKeepsItOpen()
    {
        Rig rig;
        rig.controller->expand(std::nullopt, false);
        rig.pointer.moveTo({100, 900});
        QVERIFY(rig.controller->collapseWork().isPending());
        rig.pointer.moveTo(rig.notchCentre());
        QVERIFY(!rig.controller->collapseWork().isPending());
        QVERIFY(rig.model.expanded());
    }

    void hotkeyOpeningStaysUntilEngagedAndLeft()
    {
        Rig rig;
        rig.pointer.moveTo({100, 900});
        rig.controller->expand(std::nullopt, true);
        QVERIFY(rig.panel.focused);
        rig.pointer.moveTo({120, 900});
        QVERIFY(!rig.controller->collapseWork().isPending());
        rig.pointer.moveTo(rig.notchCentre());
        rig.pointer.moveTo({100, 900});
        QVERIFY(rig.controller->collapseWork().isPending());
        rig.controller->runCollapseWork();
        QVERIFY(!rig.model.expanded());
        QCOMPARE(rig.panel.focusReturns, 1);
    }

    // A hot-key or link opening that reaches the open notch: the pointer resting in the panel has
    // engaged it, so leaving closes it; a closing already on its way gives way to the opening.
    void hotkeyOpeningOfTheOpenNotch_data()
    {
        QTest::addColumn<bool>("pointerIn");
        QTest::addColumn<bool>("leftFirst");
        QTest::addColumn<bool>("leavingCloses");
        QTest::newRow("pointer resting in the panel") << true << false << true;
        QTest::newRow("while the closing is on its way") << false << true << false;
        QTest::newRow("pointer away from the panel") << false << false << false;
    }

    void hotkeyOpeningOfTheOpenNotch()
    {
        QFETCH(bool, pointerIn);
        QFETCH(bool, leftFirst);
        QFETCH(bool, leavingCloses);
        Rig rig;
        rig.controller->expand(NotchTab(Kind::Agents), true);
        rig.pointer.moveTo(rig.notchCentre());
        if (!pointerIn)
            rig.pointer.moveTo({100, 900});
        if (!leftFirst)
            rig.controller->runCollapseWork();
        QCOMPARE(rig.model.expanded(), pointerIn || leftFirst);
        rig.controller->expand(NotchTab(Kind::Usage), true);
        QVERIFY(!rig.controller->collapseWork().isPending());
        rig.controller->runCollapseWork();
        QVERIFY(rig.model.expanded());
        QCOMPARE(rig.model.tabKey(), QStringLiteral("usage"));
        rig.pointer.moveTo({120, 900});
        QCOMPARE(rig.controller->collapseWork().isPending(), leavingCloses);
        rig.controller->runCollapseWork();
        QCOMPARE(rig.model.expanded(), !leavingCloses);
    }

    // A link that opens the notch while a hover opening is on its way: the hover's opening doesn't
    // follow, to change the tab the link chose or lift its hold.
    void openingEndsAHoverOpeningOnItsWay()
    {
        Rig rig;
        rig.host.preferred = NotchTab(Kind::Agents);
        rig.pointer.moveTo(rig.notchCentre());
        QVERIFY(rig.controller->hoverWork().isPending());
        rig.controller->expand(NotchTab(Kind::Later), true);
        rig.controller->runHoverWork();
        QCOMPARE(rig.model.tabKey(), QStringLiteral("later"));
        QVERIFY(rig.model.openedByHotkey());
    }

    void expandChoosesTab()
    {
        Rig rig;
        rig.model.setTab(NotchTab(Kind::Shelf));
        rig.controller->expand(std::nullopt, false);
        QCOMPARE(rig.model.tabKey(), QStringLiteral("shelf")); // no preference: current tab stays
        rig.controller->collapse();
        int expansions = 0;
        rig.host.preferred = NotchTab(Kind::Agents);
        QObject::connect(rig.controller.get(), &NotchWindowController::opened, [&] { ++expansions; });
        rig.controller->expand(std::nullopt, false);
        QCOMPARE(rig.model.tabKey(), QStringLiteral("agents"));
        rig.controller->expand(NotchTab(Kind::Later), false, true);
        QCOMPARE(rig.model.tabKey(), QStringLiteral("later"));
        QVERIFY(rig.panel.focused);
        QCOMPARE(expansions, 2);
    }

    // What the open panel left behind goes once the closing is over, never while it is open.
    void closingReleasesContentAfterAWhile()
    {
        Rig rig;
        int releases = 0;
        QObject::connect(rig.controller.get(), &NotchWindowController::contentReleasable, [&] { ++releases; });
        rig.controller->expand(std::nullopt, false);
        QVERIFY(!rig.controller->releaseWork().isPending());
        rig.controller->collapse();
        QVERIFY(rig.controller->releaseWork().isPending());
        QCOMPARE(rig.controller->releaseWork().interval(), NotchWindowController::kReleaseDelayMs);
        // Opening again within the delay keeps the content's leftovers for the new panel.
        rig.controller->expand(std::nullopt, false);
        QVERIFY(!rig.controller->releaseWork().isPending());
        rig.controller->collapse();
        rig.controller->collapse(); // already closed: nothing more to release
        QCOMPARE(rig.controller->releaseWork().schedules(), 2);
        QTRY_COMPARE(releases, 1);
    }

    void reopeningKeepsEngaged()
    {
        Rig rig;
        rig.controller->expand(std::nullopt, false);
        rig.pointer.moveTo(rig.notchCentre());
        rig.controller->expand(NotchTab(Kind::Agents), false);
        QVERIFY(rig.model.engaged());
        rig.controller->collapse();
        rig.controller->expand(NotchTab(Kind::Agents), false);
        QVERIFY(!rig.model.engaged());
    }

    void clicks_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("ownWindow");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("engages");
        QTest::newRow("elsewhere") << QPoint(100, 900) << false << true << false;
        QTest::newRow("inside the panel") << QPoint(960, 100) << false << false << true;
        QTest::newRow("own settings window") << QPoint(100, 900) << true << false << false;
    }

    // A click elsewhere closes the open notch; one inside engages it though the pointer never
    // moved there (the panel opened under it), so a peek's end doesn't close it under the click.
    void clicks()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, ownWindow);
        QFETCH(bool, closes);
        QFETCH(bool, engages);
        Rig rig;
        rig.host.ownWindow = ownWindow;
        rig.controller->expand(std::nullopt, true);
        rig.pointer.click(at);
        QCOMPARE(rig.model.expanded(), !closes);
        QCOMPARE(rig.model.engaged(), engages);
    }

    void fullScreen_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<QVariant>("hideSetting");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("visible");
        // Where the compositor stacks the notch against full-screen windows it can't be asked of.
        QTest::addColumn<bool>("above");
        QTest::newRow("full-screen hides") << true << QVariant() << false << false << false;
        QTest::newRow("setting off") << true << QVariant(false) << false << true << true;
        QTest::newRow("open notch never hides") << true << QVariant() << true << true << true;
        QTest::newRow("no full-screen window") << false << QVariant() << false << true << false;
        QTest::newRow("unseen, setting off") << false << QVariant(false) << false << true << true;
        QTest::newRow("unseen, open") << false << QVariant() << true << true << true;
    }

    void fullScreen()
    {
        QFETCH(bool, fullScreen);
        QFETCH(QVariant, hideSetting);
        QFETCH(bool, expanded);
        QFETCH(bool, visible);
        QFETCH(bool, above);
        if (hideSetting.isValid())
            setSetting("hideInFullScreen", hideSetting);
        Rig rig;
        if (fullScreen)
            rig.desktop.fullScreen << QRect(0, 0, 1920, 1080);
        if (expanded)
            rig.controller->expand(std::nullopt, false);
        rig.controller->updateVisibility();
        QCOMPARE(rig.panel.visible, visible);
        QCOMPARE(rig.panel.aboveFullScreen, above);
        rig.desktop.fullScreen.clear();
        rig.controller->updateVisibility();
        QVERIFY(rig.panel.visible);
    }

    // A panel that takes the keys is above any full-screen window first, as it closes is left
    // under them again once its closing has been seen, and every way of opening it does so.
    void openingGoesAboveFullScreenBeforeTakingKeys()
    {
        Rig rig;
        QVERIFY(!rig.panel.aboveFullScreen);
        rig.controller->expand(std::nullopt, true);
        QVERIFY(rig.panel.focused);
        QVERIFY(rig.panel.focusedAbove);
        rig.controller->collapse();
        QVERIFY(rig.panel.aboveFullScreen); // still drawn while it closes
        QTRY_VERIFY_WITH_TIMEOUT(!rig.panel.aboveFullScreen, 3000);
        rig.controller->expand(std::nullopt, false);
        QVERIFY(rig.panel.aboveFullScreen);
    }

    void fullScreenCheckRunsAfterDesktopChange()
    {
        Rig rig;
        rig.desktop.fullScreen << QRect(0, 0, 1920, 1080);
        emit rig.desktop.desktopChanged();
        QVERIFY(rig.panel.visible); // the window manager gets a moment to settle first
        QTRY_VERIFY_WITH_TIMEOUT(!rig.panel.visible, 3000);
    }

    void bannerTakesClicksButNeverOpens()
    {
        Rig rig;
        rig.model.setBannerShowing(true);
        QVERIFY(rig.panel.input.contains(rig.controller->bannerRect().toAlignedRect().bottomLeft() + QPoint(1, -1)));
        const QPoint overBanner = rig.controller->bannerRect().bottomLeft().toPoint() + QPoint(5, -5);
        rig.pointer.moveTo(overBanner);
        QVERIFY(!rig.controller->hoverWork().isPending());
        rig.model.setBannerShowing(false);
        QCOMPARE(rig.panel.input, QRegion(rig.controller->hotRect().toAlignedRect()));
    }

    // The drawn surface is what shows without a compositing manager and what takes clicks: the
    // live activity's wings join it while one shows, the open panel replaces it.
    void drawnSurfaceFollowsLiveActivityAndOpening()
    {
        Rig rig;
        const QRect notch = rig.controller->surfaceRect().toAlignedRect();
        QCOMPARE(notch.width(), 180 + 16);
        QCOMPARE(rig.panel.drawn.boundingRect(), notch);
        // The notch outline, not its rectangle: the bottom corners are cut round.
        QVERIFY(rig.panel.drawn.contains(notch.center()));
        QVERIFY(!rig.panel.drawn.contains(notch.bottomLeft() + QPoint(9, -1)));
        QVERIFY(!rig.panel.drawn.contains(notch.bottomRight() + QPoint(-9, -1)));

        rig.controller->setLiveShowing(true);
        const QRect withWings = rig.controller->surfaceRect().toAlignedRect();
        QCOMPARE(withWings.width(), 180 + 16 + 208);
        QCOMPARE(withWings.center().x(), notch.center().x());
        QCOMPARE(rig.panel.drawn.boundingRect(), withWings);
        const QPoint wing(withWings.left() + 20, withWings.center().y());
        QVERIFY(rig.panel.input.contains(wing));
        QVERIFY(rig.panel.drawn.contains(wing));
        QVERIFY(!rig.panel.input.contains(wing - QPoint(30, 0)));

        rig.controller->expand(std::nullopt, false);
        const QRect open = rig.controller->surfaceRect().toAlignedRect();
        QCOMPARE(QSizeF(open.size()), rig.model.openSize());
        QVERIFY(open.contains(rig.panel.drawn.boundingRect()));
        QVERIFY(rig.panel.drawn.boundingRect().width() > open.width() - 12);
        QVERIFY(rig.panel.drawn.contains(open.center()));
        rig.controller->collapse();
        rig.controller->setLiveShowing(false);
        QCOMPARE(rig.panel.drawn.boundingRect(), notch);
        QVERIFY(!rig.panel.input.contains(wing));
    }
};

HALVANE_TEST_MAIN(TestNotchWindowController)
#include "tst_notchwindowcontroller.moc"
