// The one table of app actions: every entry a menu shows has its title, and the tray, the open
// notch's menu and a link reach the same action.

#include "App/TrayMenu.h"
#include "Notch/AppActions.h"
#include "Notch/NotchUrl.h"
#include "TestHome.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>

using A = AppActions::AppAction;
using P = AppActions::Place;

// Checks the action table against the places that offer its rows. The table is first tested on its
// own, row by row. Tray entries are then triggered for real and observed through the triggered
// signal of an AppActions, whose first argument is the action. Links are only parsed, and the
// notch menu is read as a list. Each test that needs an AppActions builds its own, so no state
// carries over.
class TestAppActions : public QObject {
    Q_OBJECT

private slots:
    void everyShownActionHasItsTitle()
    {
        QSet<QString> raws;
        const QMetaEnum names = QMetaEnum::fromType<A>();
        // Equal sizes alone would let one action appear twice and another not at all. The unique
        // raw strings and the lookup at the end of the loop rule that out: of two rows for one
        // action, the lookup could match only one.
        QCOMPARE(AppActions::table().size(), names.keyCount());
        for (const AppActions::Row& row : AppActions::table()) {
            const char* name = names.valueToKey(int(row.action));
            QVERIFY2(!row.places.testFlag(P::Tray) || !row.title.isEmpty(), name);
            QVERIFY2(!row.places.testFlag(P::NotchMenu) || !row.title.isEmpty(), name);
            QVERIFY2(!row.places.testFlag(P::TabMenu) || !row.title.isEmpty(), name);
            QVERIFY2(row.places != AppActions::Places(), name);
            QVERIFY2(!row.raw.isEmpty() && !raws.contains(row.raw), name);
            raws.insert(row.raw);
            QCOMPARE(AppActions::row(row.action).raw, row.raw);
        }
    }

    // The tray's entries, in the tray's order, each running its own action.
    void trayRunsTheTableRows()
    {
        // Declared before the tray, so it is destroyed after the menu that refers to it.
        AppActions actions;
        TrayMenu tray(actions, true);
        QSignalSpy triggered(&actions, &AppActions::triggered);
        QStringList texts;
        QList<A> reached;
        for (QAction* entry : tray.menu()->actions()) {
            if (entry->isSeparator())
                continue;
            texts << entry->text();
            // Without this the second entry would count 2 signals, and first() would still return
            // the first entry's action.
            triggered.clear();
            entry->trigger();
            QCOMPARE(triggered.size(), 1);
            reached << triggered.first().first().value<A>();
        }
        QCOMPARE(reached, AppActions::in(P::Tray));
        const auto more = QStringLiteral("\u2026");
        QCOMPARE(texts,
                 QStringList({QStringLiteral("Open Notch"), QStringLiteral("New Widget") + more,
                              QStringLiteral("Welcome & Setup") + more, QStringLiteral("Settings") + more,
                              QStringLiteral("Open Widgets Folder"), QStringLiteral("Check for Updates") + more,
                              QStringLiteral("Send Feedback") + more, QStringLiteral("Report a Bug") + more,
                              QStringLiteral("Quit Halvane")}));
    }

    void trayNotchMenuAndLinkReachTheSameAction_data()
    {
        QTest::addColumn<A>("action");
        QTest::addColumn<QString>("link");
        QTest::newRow("settings") << A::Settings << "halvane://settings";
        QTest::newRow("open the notch") << A::Toggle << "halvane://toggle";
    }

    void trayNotchMenuAndLinkReachTheSameAction()
    {
        QFETCH(A, action);
        QFETCH(QString, link);
        AppActions actions;
        TrayMenu tray(actions, true);
        QSignalSpy triggered(&actions, &AppActions::triggered);
        const QString title = AppActions::row(action).title;
        for (QAction* entry : tray.menu()->actions())
            if (entry->text() == title)
                entry->trigger();
        // Parsing runs nothing, so the single signal expected next comes from the tray loop alone;
        // a title matching no entry would give 0, and one shared by two entries 2.
        QCOMPARE(NotchUrl::parse(QUrl(link)).action, std::optional<A>(action));
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered.first().first().value<A>(), action);
        if (action == A::Settings)
            QVERIFY(AppActions::in(P::NotchMenu).contains(action));
    }

    // Without a tray host, the notch's menu offers the tray's rows it doesn't have itself.
    void entriesWithoutATray()
    {
        AppActions actions;
        QVERIFY(actions.menuEntriesWithoutTray().isEmpty());
        actions.setHasTray(false);
        // Four of the tray's nine entries, compared in order.
        QCOMPARE(actions.menuEntriesWithoutTray(),
                 QList<int>({int(A::Welcome), int(A::CheckForUpdates), int(A::SendFeedback), int(A::ReportBug)}));
    }
};

// QMenu is a widget, so a QGuiApplication would not be enough.
HALVANE_TEST_MAIN_IMPL(TestAppActions, QApplication)
#include "tst_appactions.moc"
