// Every setting the settings window offers, changed through the window's own pane models, reaches
// the part that reads it at once: the notch (its size on screen, background, tab order, hidden
// tabs, screen, hover and full-screen rule), the usage store, the Later tab, the answer marker
// the hook script reads, and the window's own page.

#include "Notch/NotchFakes.h"
#include "Notch/NotchStyle.h"
#include "Platform/Apps/LoginItem.h"
#include "Settings/GeneralPaneModel.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsPanes.h"
#include "Settings/TabRowList.h"
#include "SettingsFakes.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "TestHome.h"
#include "Usage/UsageStore.h"
#include "Widgets/LaterTabModel.h"

namespace {

QStringList tabRowKeys(const TabRowList& rows)
{
    QStringList keys;
    for (int i = 0; i < rows.rowCount(); ++i)
        keys << rows.index(i).data(TabRowList::KeyRole).toString();
    return keys;
}

QStringList keysOf(const QList<NotchTab>& tabs)
{
    QStringList keys;
    for (const NotchTab& tab : tabs)
        keys << tab.key();
    return keys;
}

} // namespace

class TestSettingsReach : public QObject {
    Q_OBJECT

private slots:
    void everyPaneSettingReachesItsReader()
    {
        const auto laptop = screen("eDP-1", {0, 0, 1920, 1080}, 27, true);
        const auto external = screen("HDMI-1", {1920, 0, 1920, 1080}, 27, false, true);
        ControllerRig notch({laptop, external});
        FakeProbe probe;
        FakeScheduler scheduler;
        SettingsController window(Defaults::shared(), probe, scheduler);
        LoginItem item(QStringLiteral("/opt/halvane/halvane"), TestHome::path() + "/reach/io.halvane.Halvane.desktop");
        GeneralPaneModel general(Defaults::shared(), item, probe);
        general.setController(&window);
        general.setNotch(&notch.model);
        UsageStore usage{Defaults::shared()};
        LaterStore later(Defaults::shared());
        LaterTabModel laterTab;
        laterTab.setStore(&later);
        std::unique_ptr<SettingsPanes> panes(SettingsPanes::withoutApp(Defaults::shared(), &notch.model, nullptr, &usage, nullptr));
        QObject owner;

        // The window's page.
        window.go(QStringLiteral("clipboard"));
        QCOMPARE(window.current(), SettingsPage::Page::clipboard);

        // General: the open notch's size, as the panel is placed on screen.
        const int wideBefore = notch.panel.frameRect.width();
        general.setScale(1.15);
        QCOMPARE(notch.model.scale(), 1.15);
        QCOMPARE(notch.panel.frameRect.width(), qRound(notch.model.windowSize().width()));
        QVERIFY(notch.panel.frameRect.width() > wideBefore);
        general.setStyle(QStringLiteral("plum"));
        QCOMPARE(notch.model.openColor(), NotchStyle::colorOf(QStringLiteral("plum")));

        // General: the screen, the hover and the full-screen rule, read as the notch acts.
        notch.pointer.moveTo({2500, 700});
        QCOMPARE(notch.controller->chosenScreen()->name, QStringLiteral("HDMI-1"));
        general.setNotchDisplay(QStringLiteral("builtin"));
        notch.pointer.moveTo({2501, 700});
        QCOMPARE(notch.controller->chosenScreen()->name, QStringLiteral("eDP-1"));
        const QPoint centre = notch.controller->hotRect().center().toPoint();
        general.setHoverDelay(0.45);
        notch.pointer.moveTo(centre);
        QCOMPARE(notch.controller->hoverWork().interval(), 450);
        notch.pointer.moveTo({100, 600});
        general.setOpenOnHover(false);
        notch.pointer.moveTo(centre);
        QVERIFY(!notch.controller->hoverWork().isPending());
        notch.desktop.fullScreen << QRect(0, 0, 1920, 1080);
        notch.controller->updateVisibility();
        QVERIFY(!notch.panel.visible);
        general.setHideInFullScreen(false);
        notch.controller->updateVisibility();
        QVERIFY(notch.panel.visible);

        // Tabs and widgets: the order and a hidden tab, as the notch's tab bar orders them.
        TabsPaneModel* tabs = panes->tabs(&owner);
        const QStringList rows = tabRowKeys(*tabs->tabs());
        const int media = int(rows.indexOf(QStringLiteral("media")));
        QVERIFY(media > 0);
        tabs->move(media, -1);
        const QStringList ordered = keysOf(notch.model.ordered(NotchTab::builtIns()));
        QCOMPARE(ordered.indexOf(QStringLiteral("media")), ordered.indexOf(rows.at(media - 1)) - 1);
        tabs->setShown(int(tabRowKeys(*tabs->tabs()).indexOf(QStringLiteral("shelf"))), false);
        QVERIFY(notch.model.hiddenTabList().contains(QStringLiteral("shelf")));

        // Agents: answering from the notch, through the marker file the hook script reads.
        AgentsPaneModel* agents = panes->agents(&owner);
        Paths::setAnswerFromNotch(true);
        agents->setAnswerFromNotch(false);
        QVERIFY(!QFileInfo::exists(Paths::answerFlag()));
        agents->setAnswerFromNotch(true);
        QVERIFY(QFileInfo::exists(Paths::answerFlag()));

        // AI Usage: live limits, as the usage store and its views read them.
        panes->usage(&owner)->setLiveLimits(true);
        QVERIFY(usage.liveLimits());

        // Later: closing tabs after saving, as the Later tab shows it.
        QVERIFY(laterTab.closeTabs());
        panes->values(&owner)->of(QStringLiteral("laterCloseTabs"))->setValue(false);
        QVERIFY(!laterTab.closeTabs());
    }
};

HALVANE_TEST_GUI_MAIN(TestSettingsReach)
#include "tst_settingsreach.moc"
