// The open notch on a real X server (a private Xvfb): the global hot keys grabbed from the X
// server and pressed with xdotool, the keys of the open notch, the widget tabs chosen by key and
// by click, and a "halvane:" link handed over by a second launch of the executable or by xdg-open
// through the app's desktop entry.

#include "App/AppDelegate.h"
#include "App/DesktopEntry.h"
#include "App/SingleInstance.h"
#include "Command/CommandStore.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"
#include "Notch/NotchWindowController.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Widgets/ShelfStore.h"
#include "QuickItems.h"
#include "TestHome.h"
#include "XvfbTest.h"

#include <QApplication>
#include <QDBusConnection>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QWindow>

namespace {

using Kind = NotchTab::Kind;

bool key(const QString& combination) { return xdotool({QStringLiteral("key"), combination}); }

// The id of the widget the shown widget tab draws, or "" when none or more than one shows.
QString shownWidget()
{
    const QList<QQuickItem*> views = shownItems(QStringLiteral("customWidgetView"));
    QObject* widget = views.size() == 1 ? views.first()->property("widget").value<QObject*>() : nullptr;
    return widget ? widget->property("widgetId").toString() : QString();
}

// Clicks the tab button of `tabKey` as a pointer would.
bool clickTab(const QString& tabKey)
{
    for (QQuickItem* button : shownItems(QStringLiteral("tabButton")))
        if (button->property("tabKey").toString() == tabKey) {
            // The bar scrolls the selection towards its middle: a press while it still moves
            // only stops the scroll, so the click waits until the button rests.
            const QPoint at = restingCentre(button);
            return movePointerTo(at.x(), at.y()) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
        }
    return false;
}

} // namespace

class TestOpenNotchOnScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<AppDelegate> m_app;

    NotchModel& model() { return m_app->store<NotchModel>(); }

private slots:
    void initTestCase()
    {
        QmlWarnings::failTest();
        Defaults::shared().setValue(QStringLiteral("onboarded"), true);
        Defaults::shared().setValue(QStringLiteral("peekOnApproval"), false);
        // As the application's entry does: the lock, the bus name, then the delegate.
        Paths::ensureDirectories();
        m_instance = std::make_unique<SingleInstance>();
        QVERIFY(m_instance->acquire());
        m_instance->listen();
        m_app = std::make_unique<AppDelegate>();
        connect(m_instance.get(), &SingleInstance::urlReceived, m_app.get(), [this](const QUrl& url) {
            m_app->openUrls({url});
        });
        m_app->launch();
        QVERIFY(m_app->notch());
        QVERIFY(movePointerTo(960, 900));
    }

    void cleanupTestCase()
    {
        m_app.reset();
        m_instance.reset();
    }

    void init()
    {
        QmlWarnings::failTest();
        m_app->notch()->collapse();
        QVERIFY(!model().expanded());
    }

    void toggleHotKey()
    {
        QVERIFY(key(QStringLiteral("ctrl+alt+space")));
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 3000);
        // The open notch shows its tabs: the built-ins in the default order, then the example
        // widgets.
        const qsizetype builtIns = NotchTab::builtIns().size();
        QTRY_VERIFY(model().visibleTabs().size() >= builtIns);
        QCOMPARE(model().visibleTabs().mid(0, builtIns), NotchTab::builtIns());
        for (const NotchTab& tab : model().visibleTabs().mid(builtIns))
            QVERIFY(tab.isCustom());
        QVERIFY(key(QStringLiteral("ctrl+alt+space")));
        QTRY_VERIFY_WITH_TIMEOUT(!model().expanded(), 3000);
    }

    void laterHotKeyOpensLaterReadyToType()
    {
        model().setFocusLaterInput(false);
        model().setTab(Kind::Agents);
        QVERIFY(key(QStringLiteral("ctrl+alt+l")));
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 3000);
        QCOMPARE(model().tab(), NotchTab(Kind::Later));
        // The Later tab took the request: its field has the keyboard, which keeps the notch open.
        QTRY_VERIFY(!model().focusLaterInput());
        QTRY_VERIFY(model().openedByHotkey());
    }

    // Every built-in tab's view loads into the open notch without a QML warning.
    void everyTabShowsCleanly()
    {
        QVERIFY(key(QStringLiteral("ctrl+alt+space")));
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 3000);
        QQuickWindow* window = nullptr;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->objectName() == QLatin1String("notch"))
                window = qobject_cast<QQuickWindow*>(w);
        QVERIFY(window);
        for (const NotchTab& tab : NotchTab::builtIns()) {
            QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
            model().setTab(tab);
            QTRY_COMPARE(model().tab(), tab);
            // The tab's view has loaded and been drawn.
            QTRY_VERIFY(drawn.count() > 0);
        }
        QVERIFY(key(QStringLiteral("Escape")));
        QTRY_VERIFY(!model().expanded());
    }

    // A hot-key opening takes the keyboard, so the notch's own keys reach it.
    void keysOfTheOpenNotch()
    {
        model().setTab(Kind::Clipboard);
        QVERIFY(key(QStringLiteral("ctrl+alt+space")));
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 3000);
        QTRY_VERIFY(model().visibleTabs().size() >= 12);
        QTRY_VERIFY(QGuiApplication::focusWindow() != nullptr);

        QVERIFY(key(QStringLiteral("Right")));
        QTRY_COMPARE(model().tab(), NotchTab(Kind::Later));
        QVERIFY(key(QStringLiteral("ctrl+1")));
        QTRY_COMPARE(model().tab(), NotchTab(Kind::Agents));
        QVERIFY(key(QStringLiteral("a")));
        QTRY_VERIFY(m_app->store<CommandStore>().isOpen());
        QCOMPARE(m_app->store<CommandStore>().query(), QStringLiteral("a"));
        QVERIFY(key(QStringLiteral("Escape")));
        QTRY_VERIFY(!m_app->store<CommandStore>().isOpen());
        QVERIFY(model().expanded());
        QVERIFY(key(QStringLiteral("Escape")));
        QTRY_VERIFY(!model().expanded());
    }

    // Each widget tab shows its own widget, reached by key or by click, from another widget's
    // tab or from a built-in one.
    void widgetTabsShowTheirWidget()
    {
        const qsizetype builtIns = NotchTab::builtIns().size();
        model().setTab(NotchTab::builtIns().last()); // the example widgets follow it
        QVERIFY(key(QStringLiteral("ctrl+alt+space")));
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 3000);
        QTRY_VERIFY(model().visibleTabs().size() >= builtIns + 2);
        QTRY_VERIFY(QGuiApplication::focusWindow() != nullptr);
        const QString first = model().visibleTabs().at(builtIns).key(), second = model().visibleTabs().at(builtIns + 1).key();
        QVERIFY(first.startsWith("custom:") && second.startsWith("custom:"));

        QVERIFY(key(QStringLiteral("Right")));
        QTRY_COMPARE(model().tabKey(), first);
        QTRY_COMPARE(shownWidget(), first.mid(7));
        QVERIFY(key(QStringLiteral("Right")));
        QTRY_COMPARE(model().tabKey(), second);
        QTRY_COMPARE(shownWidget(), second.mid(7));

        QVERIFY(clickTab(first));
        QTRY_COMPARE(model().tabKey(), first);
        QTRY_COMPARE(shownWidget(), first.mid(7));
        QVERIFY(clickTab(QStringLiteral("agents")));
        QTRY_COMPARE(model().tabKey(), QStringLiteral("agents"));
        QTRY_COMPARE(shownWidget(), QString());
        QVERIFY(clickTab(second));
        QTRY_COMPARE(model().tabKey(), second);
        QTRY_COMPARE(shownWidget(), second.mid(7));
        QVERIFY(movePointerTo(960, 900));
    }

    // A tile removed from its menu, then a press where it stood and a drag out of the panel, held
    // until the notch has closed behind it (and its tiles with it): the drag ends on the desktop,
    // and the app lives on with the other file. The hand is a process of its own: this one runs
    // the drag's event loop meanwhile.
    void dragOutOfTheShelfAfterARemoval()
    {
        QStringList paths;
        for (const char* name : {"first.txt", "second.txt"}) {
            QFile file(TestHome::path() + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("shelved");
            paths << file.fileName();
        }
        m_app->store<ShelfStore>().add({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1])});
        model().setTab(Kind::Shelf);
        QVERIFY(key(QStringLiteral("ctrl+alt+space")));
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 3000);
        QTRY_COMPARE(shownItems(QStringLiteral("shelfTile")).size(), 2);
        QQuickItem* first = shownItems(QStringLiteral("shelfTile")).first();
        // Where it rests once its opening movement is over.
        const QPoint stood = restingCentre(first);
        const QUrl kept = QUrl::fromLocalFile(paths[first->property("path").toString() == paths[0] ? 1 : 0]);

        QVERIFY(movePointerTo(stood.x(), stood.y()));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("3")}));
        QTRY_COMPARE(shownItems(QStringLiteral("shelfRemove")).size(), 1);
        const QPoint remove = restingCentre(shownItems(QStringLiteral("shelfRemove")).first());
        QVERIFY(movePointerTo(remove.x(), remove.y()));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_COMPARE(m_app->store<ShelfStore>().files(), QList<QUrl>{kept});
        QTRY_COMPARE(shownItems(QStringLiteral("shelfTile")).size(), 1);

        const QRect panel = m_app->notch()->expandedRect().toRect();
        const QStringList step{QStringLiteral("mousemove_relative"), QStringLiteral("6"), QStringLiteral("4")};
        const QStringList pause{QStringLiteral("sleep"), QStringLiteral("0.1")};
        QStringList words{QStringLiteral("mousemove"), QString::number(stood.x()), QString::number(stood.y()),
                          QStringLiteral("mousedown"), QStringLiteral("1")};
        for (int i = 0; i < 6; ++i)
            words << pause << step;
        // Out below the panel, in small steps as a hand moves, then held there past the close.
        const QStringList down{QStringLiteral("mousemove_relative"), QStringLiteral("0"), QStringLiteral("20")};
        for (int y = stood.y(); y < panel.bottom() + 120; y += 20)
            words << down << pause;
        words << QStringLiteral("sleep") << QStringLiteral("2.5") << QStringLiteral("mouseup") << QStringLiteral("1");
        QProcess hand;
        hand.start(QStringLiteral("xdotool"), words);
        QVERIFY(hand.waitForStarted());
        // Should the release go astray, the drag is let go all the same, so the test can't hang.
        QTimer safety;
        safety.setSingleShot(true);
        connect(&safety, &QTimer::timeout, [] { xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}); });
        safety.start(20000);
        QTRY_VERIFY_WITH_TIMEOUT(hand.state() == QProcess::NotRunning, 25000);
        QCOMPARE(hand.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!model().expanded(), 3000);
        QCOMPARE(m_app->store<ShelfStore>().files(), QList<QUrl>{kept});

        // The app still answers: the notch opens again on the one file left.
        QVERIFY(movePointerTo(960, 900));
        QVERIFY(key(QStringLiteral("ctrl+alt+space")));
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 3000);
        QTRY_COMPARE(shownItems(QStringLiteral("shelfTile")).size(), 1);
        m_app->store<ShelfStore>().remove(kept);
    }

    // No tray host runs on this X server: the tray's own entries are in the open notch's menu.
    void trayEntriesWithoutATrayHost()
    {
        const QStringList expected{QStringLiteral("Welcome & Setup\u2026"), QStringLiteral("Check for Updates\u2026"),
                                   QStringLiteral("Send Feedback\u2026"), QStringLiteral("Report a Bug\u2026")};
        QStringList offered;
        for (const int action : m_app->store<AppActions>().menuEntriesWithoutTray())
            offered << AppActions::row(AppActions::AppAction(action)).title;
        QCOMPARE(offered, expected);
        QVERIFY(key(QStringLiteral("ctrl+alt+space")));
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 3000);
        QStringList shown;
        QTRY_VERIFY([&] {
            shown.clear();
            for (QWindow* window : QGuiApplication::topLevelWindows())
                if (auto* quick = qobject_cast<QQuickWindow*>(window))
                    for (QObject* item : quick->findChildren<QObject*>(QStringLiteral("trayEntry")))
                        shown << item->property("text").toString();
            return shown.size() == expected.size();
        }());
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()), QSet<QString>(expected.begin(), expected.end()));

        m_app->store<AppActions>().perform(AppActions::AppAction::CheckForUpdates);
        QTRY_VERIFY(model().flashMessage().has_value());
        QCOMPARE(model().flashMessage()->text, QStringLiteral("Updates"));
    }

    // A second launch with a link hands it to this instance over the session bus and exits.
    void linkFromASecondLaunch_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("tab");
        QTest::newRow("key") << "halvane://open?tab=later"
                             << "later";
        QTest::newRow("title with an encoded space") << "halvane://open?tab=AI%20Usage"
                                                     << "usage";
    }

    void linkFromASecondLaunch()
    {
        QFETCH(QString, link);
        QFETCH(QString, tab);
        if (!QDBusConnection::sessionBus().isConnected())
            HALVANE_CANT_RUN("no session bus");
        model().setTab(Kind::Agents);
        QProcess second;
        second.start(TestPaths::binary(), {link});
        // This process answers on the bus while it waits, so wait with the event loop running.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 3000);
        QCOMPARE(model().tab().key(), tab);

        second.start(TestPaths::binary(), {QStringLiteral("halvane://close")});
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!model().expanded(), 3000);
    }

    // Outside a desktop environment (openbox, i3) xdg-open reads the desktop entry itself: it
    // takes the Exec value's first word as the program, and the link reaches this instance.
    void linkThroughXdgOpen()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            HALVANE_CANT_RUN("no session bus");
        QVERIFY(DesktopEntry::install(TestPaths::binary()));
        model().setTab(Kind::Agents);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "LXQT_SESSION_CONFIG", "BROWSER"})
            env.remove(QString::fromLatin1(name));
        QProcess open;
        open.setProcessEnvironment(env);
        open.setProcessChannelMode(QProcess::MergedChannels);
        open.start(QStringLiteral("xdg-open"), {QStringLiteral("halvane://open?tab=AI%20Usage")});
        QTRY_VERIFY_WITH_TIMEOUT(open.state() == QProcess::NotRunning, 15000);
        QVERIFY2(open.exitCode() == 0, open.readAll().constData());
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 3000);
        QCOMPARE(model().tab(), NotchTab(Kind::Usage));
    }
};

HALVANE_XVFB_TEST_MAIN(QApplication, TestOpenNotchOnScreen, QApplication::setQuitOnLastWindowClosed(false))

#include "tst_opennotchonscreen.moc"
