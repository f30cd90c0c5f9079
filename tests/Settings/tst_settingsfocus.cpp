// The settings window used from the keyboard: wherever Tab takes the focus, the focused control
// shows a ring (a click gives none, as with Qt's own controls), and Ctrl+F goes to the search.

#include "Custom/CustomWidgetStore.h"
#include "Notch/NotchModel.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsPage.h"
#include "Settings/SettingsPanes.h"
#include "Support/Defaults.h"
#include "Support/Settings/AppSettings.h"
#include "TestHome.h"
#include "Usage/UsageStore.h"
#include "Usage/ViewHarness.h"
#include "TabReach.h"

#include <memory>

// Opens the real settings view in a window, sends it key and mouse events, and checks which item
// takes the focus, whether the ring is drawn on it and what a key press changes. The stores and
// pane models live for the whole run, while init and cleanup give each test or data row its own
// window. Tests pick a page by writing the shared setting, which the open view follows. The
// helpers then read the answer from the live item tree, so they need an open window.
class TestSettingsFocus : public QObject {
    Q_OBJECT

    CustomWidgetStore custom{Defaults::shared()};
    NotchModel model{Defaults::shared()};
    UsageStore usage{Defaults::shared()};
    SettingsHost host;
    // Members are built in declaration order and this one is handed pointers to the stores, so it
    // has to stay below them.
    std::unique_ptr<SettingsPanes> panes{SettingsPanes::withoutApp(Defaults::shared(), &model, &custom, &usage, nullptr)};
    std::unique_ptr<QQuickView> window;

    // Null when the view holds no frame, because value(0) on an empty list gives a null pointer;
    // callers check ringOnFocus() before using it.
    QQuickItem* ring() const { return ViewHarness::items(window->rootObject(), "focusFrame", false).value(0); }
    // The ring shows, around the item with the keyboard focus.
    bool ringOnFocus() const
    {
        // A visible frame is not enough: it has to be a child of the focused item, so a ring left
        // behind on the previous control counts as a failure.
        QQuickItem* frame = ring();
        QQuickItem* focused = window->activeFocusItem();
        return frame && focused && frame->isVisible() && frame->parentItem() == focused;
    }

    // The window shows the page: its controller is on it and its pane has loaded (a page whose pane
    // isn't in this build shows only its header).
    bool paneShown(const QString& page) const
    {
        const auto* controller = window->rootObject()->property("controller").value<QObject*>();
        if (!controller || controller->property("page").toString() != page)
            return false;
        const QUrl source = controller->property("paneSource").toUrl();
        // With no pane to load, the matching page name alone is enough, and waiting for a loader
        // here would never end.
        if (source.isEmpty())
            return true;
        // A loader has its source before it has its item, so both are checked; the source alone
        // would pass while the pane is still loading. The class is matched by name because
        // QQuickLoader is not a public C++ type.
        const QList<QQuickItem*> all = window->rootObject()->findChildren<QQuickItem*>();
        return std::any_of(all.begin(), all.end(), [&](const QQuickItem* item) {
            return item->inherits("QQuickLoader") && item->property("source").toUrl() == source
                && item->property("item").value<QQuickItem*>() != nullptr;
        });
    }

private slots:
    // Runs once, before init opens the first window, so every view is created with the stores
    // already registered.
    void initTestCase()
    {
        ViewHarness::registerStore(&custom);
        ViewHarness::registerStore(&model);
        ViewHarness::registerStore(&usage);
        ViewHarness::registerStore(&host);
        ViewHarness::registerStore(panes.get());
    }

    void init()
    {
        QmlWarnings::failTest();
        // The defaults outlive a window, so without this a test would open on the page the last
        // one left.
        Defaults::shared().reset(Settings::settingsPage);
        window = ViewHarness::show("Settings/SettingsView", {942, 704});
        QVERIFY(window);
        // Key focus belongs to the active window; until this one is active, activeFocusItem()
        // can't be relied on.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // Qt Test calls this after a failed test too, so a window doesn't linger to compete with the
    // next for activation.
    void cleanup() { window.reset(); }

    // Every control Tab reaches on the page, round to where it started, shows the ring where the
    // window shows it: a control below the fold is scrolled into view.
    void tabShowsWhereTheFocusIs_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("general") << QStringLiteral("general");
        QTest::newRow("tabs, longer than the window") << QStringLiteral("tabs");
    }
    void tabShowsWhereTheFocusIs()
    {
        QFETCH(QString, page);
        Defaults::shared().set(Settings::settingsPage, page);
        QList<QQuickItem*> visited;
        // The first control reached marks the start. With 12 stops, press 13 lands on it again and
        // ends the loop with 12 visited; the limit of 100 stops a chain that never closes.
        for (int press = 1; press <= 100; ++press) {
            QTest::keyClick(window.get(), Qt::Key_Tab);
            QQuickItem* focused = window->activeFocusItem();
            // The content item holding the focus means that no control has it.
            QVERIFY2(focused && focused != window->contentItem(), qPrintable(QString::number(press)));
            if (!visited.isEmpty() && focused == visited.first())
                break; // round the window once
            // This has to follow the check for the first control, or closing the circle would
            // itself count as a repeat.
            QVERIFY2(!visited.contains(focused), "Tab moves on to another control");
            visited << focused;
            QVERIFY2(ringOnFocus(), qPrintable(QStringLiteral("no ring after Tab × %1 on %2").arg(press).arg(QString::fromLatin1(focused->metaObject()->className()))));
            // The centre is tested, not the whole frame, so a control partly cut off by the
            // window's edge still passes. In a window 704 high, a centre at y = 720 fails.
            const QPointF centre = ring()->mapToScene(QPointF(ring()->width() / 2, ring()->height() / 2));
            QVERIFY2(QRectF(QPointF(0, 0), window->size()).contains(centre),
                     qPrintable(QStringLiteral("Tab × %1 focused a control out of view").arg(press)));
        }
        // Guards against a circle that closes after a handful of controls and so proves little.
        QVERIFY2(visited.size() > 8, qPrintable(QString::number(visited.size())));
        // Back with Shift+Tab.
        QTest::keyClick(window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        // The loop stopped on the first control, so one step back is the last one visited. Had the
        // loop run out of presses instead, the focus would already be on the last one and this
        // would fail.
        QCOMPARE(window->activeFocusItem(), visited.constLast());
        QVERIFY(ringOnFocus());
    }

    // Every control the pointer can use on a page, in the sidebar or the pane, is reached by
    // Tab, going round the window once.
    void tabReachesEveryControlThePointerUses_data()
    {
        QTest::addColumn<QString>("page");
        // Rows come from the page list itself, so a page added there is tested without a change
        // here.
        for (const SettingsPage::Page page : SettingsPage::all())
            QTest::newRow(qPrintable(SettingsPage::raw(page))) << SettingsPage::raw(page);
    }
    void tabReachesEveryControlThePointerUses()
    {
        QFETCH(QString, page);
        Defaults::shared().set(Settings::settingsPage, page);
        // The pane may load after the page changes; looking sooner could find only the sidebar and
        // header and miss the pane's controls.
        QTRY_VERIFY2(paneShown(page), qPrintable(page));
        const QStringList missed = TabReach::missed(window.get());
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("Tab never reaches: ") + missed.join(QStringLiteral("; "))));
    }

    // A control reached by Tab does what a click does on Space and on Return.
    void keysDoWhatAClickDoes_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("control"); // its object name
        QTest::addColumn<QString>("which"); // its text, title or modelData
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        QTest::newRow("background, Space") << "general"
                                           << "styleSwatch"
                                           << "plum" << int(Qt::Key_Space) << "notchStyle"
                                           << "plum";
        QTest::newRow("background, Return") << "general"
                                            << "styleSwatch"
                                            << "graphite" << int(Qt::Key_Return) << "notchStyle"
                                            << "graphite";
        QTest::newRow("overview row, Return") << "general"
                                              << "rowButton"
                                              << "Custom widgets" << int(Qt::Key_Return) << "settingsPage"
                                              << "tabs";
        QTest::newRow("overview row, Space") << "general"
                                             << "rowButton"
                                             << "Accessibility" << int(Qt::Key_Space) << "settingsPage"
                                             << "clipboard";
        QTest::newRow("sidebar page, Space") << "tabs"
                                             << "sidebarRow"
                                             << "later" << int(Qt::Key_Space) << "settingsPage"
                                             << "later";
        QTest::newRow("sidebar page, Return") << "later"
                                              << "sidebarRow"
                                              << "about" << int(Qt::Key_Return) << "settingsPage"
                                              << "about";
    }
    void keysDoWhatAClickDoes()
    {
        QFETCH(QString, page);
        QFETCH(QString, control);
        QFETCH(QString, which);
        QFETCH(int, key);
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        Defaults::shared().set(Settings::settingsPage, page);
        // Earlier rows leave their own style behind; starting from black makes both plum and
        // graphite a real change.
        Defaults::shared().setValue(QStringLiteral("notchStyle"), QStringLiteral("black"));
        const auto named = [&](QQuickItem* item) {
            if (!item || item->objectName() != control)
                return false;
            // The label may sit on an enclosing row and not on the control itself, so the parents
            // are searched as well. A property an item lacks reads as an empty string, which
            // matches no row here.
            for (QQuickItem* at = item; at; at = at->parentItem())
                for (const char* name : {"text", "title", "modelData"})
                    if (at->property(name).toString() == which)
                        return true;
            return false;
        };
        // The focus is checked before each press, so a control that already has it gets no Tab.
        for (int press = 1; press <= 300 && !named(window->activeFocusItem()); ++press)
            QTest::keyClick(window.get(), Qt::Key_Tab);
        QVERIFY2(named(window->activeFocusItem()), "Tab reaches the control");
        QVERIFY(ringOnFocus());
        // If the setting already had the expected value, a key that did nothing would pass.
        QVERIFY(Defaults::shared().value(setting).toString() != expected);
        QTest::keyClick(window.get(), Qt::Key(key));
        QTRY_COMPARE(Defaults::shared().value(setting).toString(), expected);
    }

    void ctrlFGoesToTheSearch()
    {
        QQuickItem* search = ViewHarness::item(window->rootObject(), "settingsSearch");
        QVERIFY(search);
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QTest::keyClick(window.get(), Qt::Key_Tab);
        // Shows the focus is elsewhere first; otherwise Ctrl+F could do nothing and the test would
        // still pass.
        QVERIFY(!search->hasActiveFocus());
        QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(search->hasActiveFocus());
        QVERIFY(ringOnFocus());
        // Typing shows that the field itself takes the text, not merely an item around it.
        for (const char key : {'h', 'o', 'v', 'e', 'r'})
            QTest::keyClick(window.get(), key);
        QCOMPARE(search->property("text").toString(), QStringLiteral("hover"));
    }

    // A click puts the focus in the field without a ring, as Qt's controls take a click.
    void clickShowsNoRing()
    {
        QQuickItem* search = ViewHarness::item(window->rootObject(), "settingsSearch");
        QVERIFY(search);
        const QPointF centre = search->mapToScene(QPointF(search->width() / 2, search->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
        // Checked before the ring, since a click that missed the field would leave no ring there
        // either.
        QVERIFY(search->hasActiveFocus());
        QVERIFY(!ringOnFocus());
    }
};

HALVANE_TEST_GUI_MAIN(TestSettingsFocus)
#include "tst_settingsfocus.moc"
