/*
 * Checks a brief, timed showing of the notch that gives way to what the user does meanwhile. Each
 * test builds its own Rig, in which the peek, the controller and the test act on one model. Asking
 * for a peek opens the notch and schedules its closing; runCollapseNow then runs that closing
 * directly, so no test waits out the delay.
 */
#include "Notch/NotchModel.h"
#include "Notch/NotchPeek.h"
#include "Notch/NotchTabKind.h"
#include "Notch/NotchWindowController.h"
#include "NotchFakes.h"
#include "TestHome.h"

using Kind = NotchTab::Kind;

class TestNotchPeek : public QObject {
    Q_OBJECT

    struct Rig : ControllerRig {
        // Built after the base's model and controller and destroyed before them, so both outlive
        // it.
        NotchPeek peek{model, *controller};

        // Starts on another tab, so finding Agents later proves that the peek switched to it.
        Rig() { model.setTab(Kind::Clipboard); }
        QPoint inside() const { return controller->expandedRect().center().toPoint(); }
    };

private slots:
    void opensOnAgentsWithoutFocusAndClosesAfterFourSeconds()
    {
        Rig rig;
        rig.peek.peek();
        QVERIFY(rig.model.expanded());
        QCOMPARE(rig.model.tab(), NotchTab(Kind::Agents));
        QVERIFY(!rig.panel.focused);
        QVERIFY(rig.peek.pendingCollapse().isPending());
        QCOMPARE(rig.peek.pendingCollapse().interval(), NotchPeek::kPeekMs);
        rig.peek.runCollapseNow();
        QVERIFY(!rig.model.expanded());
    }

    void secondRequestRestartsThePeek()
    {
        Rig rig;
        rig.peek.peek();
        rig.peek.peek();
        // The notch is open by the peek's own doing, not the user's, so the second request
        // schedules the closing afresh.
        QCOMPARE(rig.peek.pendingCollapse().schedules(), 2);
        QVERIFY(rig.model.expanded());
    }

    void notchTheUserOpenedIsLeftAlone()
    {
        Rig rig;
        rig.controller->expand(NotchTab(Kind::Later), true);
        rig.peek.peek();
        QCOMPARE(rig.model.tab(), NotchTab(Kind::Later));
        QVERIFY(!rig.peek.pendingCollapse().isPending());
        QCOMPARE(rig.peek.pendingCollapse().schedules(), 0);
    }

    // What the user does during the peek outlasts it: an opening by hot key or link ends it, and
    // a text field that took the keys holds the notch open at its end.
    void userHoldOutlastsThePeek_data()
    {
        QTest::addColumn<bool>("byLink");
        QTest::newRow("a link opens Later") << true;
        QTest::newRow("a text field takes the keys") << false;
    }

    void userHoldOutlastsThePeek()
    {
        QFETCH(bool, byLink);
        Rig rig;
        rig.peek.peek();
        if (byLink)
            rig.controller->expand(NotchTab(Kind::Later), true);
        else
            rig.model.setOpenedByHotkey(true);
        // The link's opening cancels the closing at once, while the text field only sets a flag:
        // the closing stays scheduled and has to notice the hold when it runs.
        QCOMPARE(rig.peek.pendingCollapse().isPending(), !byLink);
        rig.peek.runCollapseNow();
        QVERIFY(rig.model.expanded());
        QCOMPARE(rig.model.tab(), NotchTab(byLink ? Kind::Later : Kind::Agents));
    }

    void endOfPeek_data()
    {
        QTest::addColumn<bool>("engaged");
        QTest::addColumn<bool>("pointerInside");
        QTest::addColumn<bool>("staysOpen");
        // The notch stays open only if it was engaged and the pointer is still inside; either
        // alone lets it close.
        QTest::newRow("engaged, pointer inside") << true << true << true;
        QTest::newRow("engaged, pointer gone") << true << false << false;
        QTest::newRow("pointer inside, never engaged") << false << true << false;
        QTest::newRow("untouched") << false << false << false;
    }

    void endOfPeek()
    {
        QFETCH(bool, engaged);
        QFETCH(bool, pointerInside);
        QFETCH(bool, staysOpen);
        Rig rig;
        rig.peek.peek();
        rig.pointer.at = pointerInside ? rig.inside() : QPoint(5, 900);
        rig.model.setEngaged(engaged);
        rig.peek.runCollapseNow();
        QCOMPARE(rig.model.expanded(), staysOpen);
    }

    void closingOtherwiseEndsThePeek()
    {
        Rig rig;
        rig.peek.peek();
        rig.controller->collapse();
        // The closing goes with the peek, or it could later shut a notch opened in the meantime.
        QVERIFY(!rig.peek.pendingCollapse().isPending());
        // A later peek opens again.
        rig.peek.peek();
        QVERIFY(rig.model.expanded());
    }
};

HALVANE_TEST_GUI_MAIN(TestNotchPeek)
#include "tst_notchpeek.moc"
