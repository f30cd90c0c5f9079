// The notch on a real X server (a private Xvfb): the composition root's window at the top
// centre, opened by the pointer resting on it (moved with xdotool), closed after it leaves, and
// peeking the Agents tab when an agent asks for permission.

#include "Agents/SpoolFixture.h"
#include "App/AppDelegate.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchWindowController.h"
#include "Platform/X11PointerMonitor.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "TestHome.h"
#include "XvfbTest.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

namespace {

QWindow* notchWindow()
{
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->objectName() == QLatin1String("notch"))
            return w;
    return nullptr;
}

bool movePointer(QPoint to)
{
    return movePointerTo(to.x(), to.y());
}

const QPoint kAway(960, 900);

QJsonObject permissionRequest(const QString& session)
{
    return { { QStringLiteral("session_id"), session }, { QStringLiteral("hook_event_name"), QStringLiteral("PermissionRequest") },
        { QStringLiteral("tool_name"), QStringLiteral("Bash") }, { QStringLiteral("cwd"), QStringLiteral("/work/proj") } };
}

// A plain window under the notch that counts the clicks it receives.
class ClickCatcher final : public QWindow {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

class TestNotchOnScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AppDelegate> m_app;

    NotchModel& model() { return m_app->model(); }

private slots:
    // The launch empties the answers folder, mirrors the setting into the marker, and sets the
    // agent store's callbacks before it starts: a request already in the spool peeks the notch.
    void initTestCase()
    {
        Defaults::shared().setValue(QStringLiteral("onboarded"), true);
        Defaults::shared().setValue(QStringLiteral("approvalSound"), false);
        QDir().mkpath(Paths::answers());
        QFile stale(Paths::answers() + QStringLiteral("/stale.json"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        QVERIFY(!SpoolFixture::write(SpoolFixture::claude(permissionRequest(QStringLiteral("early"))),
            QDateTime::currentDateTimeUtc()).isEmpty());

        m_app = std::make_unique<AppDelegate>();
        m_app->launch();
        QVERIFY(m_app->notch());
        QVERIFY(!QFile::exists(stale.fileName()));
        QVERIFY(QFile::exists(Paths::answerFlag()));
        QTRY_VERIFY(notchWindow() && notchWindow()->isExposed());
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 5000);
        QCOMPARE(model().tab(), NotchTab(NotchTab::Kind::Agents));
    }

    void cleanupTestCase() { m_app.reset(); }

    void init()
    {
        QVERIFY(movePointer(kAway));
        QTRY_VERIFY(!model().expanded());
        QTest::qWait(400); // long enough for the pointer monitor to have seen the move
    }

    void sitsAtTheTopCentre()
    {
        QWindow* window = notchWindow();
        const QRect frame = window->geometry();
        QCOMPARE(frame.top(), 0);
        QCOMPARE(frame.left() + frame.width() / 2, 960);
        // The X server agrees.
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), { QStringLiteral("getwindowgeometry"), QString::number(window->winId()) });
        QVERIFY(tool.waitForFinished(5000));
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("Position: %1,0").arg(frame.left())), qPrintable(out));

        // And a screenshot of the screen shows the black notch at the top centre, nothing below.
        QTest::qWait(300);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (qEnvironmentVariableIsSet("HALVANE_SCREENSHOT"))
            shot.save(qEnvironmentVariable("HALVANE_SCREENSHOT"));
        const int height = int(model().notchSize().height());
        QCOMPARE(QColor(shot.pixel(960, height / 2)), QColor(Qt::black));
        QCOMPARE(QColor(shot.pixel(960 - 70, 2)), QColor(Qt::black));
        QCOMPARE(QColor(shot.pixel(960, height + 40)), QColor(Qt::white));
        QCOMPARE(QColor(shot.pixel(960 - 300, 2)), QColor(Qt::white));
    }

    // Far from the notch the pointer is followed by its own motion (no polling at a fast rate),
    // and a warp that sends no motion is still seen by the slow look.
    void pointerFollowedByMotionAndSlowLook()
    {
        X11PointerMonitor monitor;
        QVERIFY(monitor.followsRawEvents());
        QVERIFY(movePointerTo(300, 700));
        QTRY_COMPARE_WITH_TIMEOUT(monitor.position(), QPoint(300, 700), X11PointerMonitor::kSafetyIntervalMs / 2);
        QVERIFY(xdotool({ QStringLiteral("mousemove"), QStringLiteral("320"), QStringLiteral("720") }));
        QTRY_COMPARE_WITH_TIMEOUT(monitor.position(), QPoint(320, 720), X11PointerMonitor::kSafetyIntervalMs * 3);
    }

    void opensWhileThePointerRestsAndClosesAfterItLeaves()
    {
        QVERIFY(movePointer(m_app->notch()->hotRect().center().toPoint()));
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 3000);
        // Opening on hover leaves the keyboard with the user's application.
        QVERIFY(!notchWindow()->isActive());
        // Moving within the open panel keeps it open.
        QVERIFY(movePointer(m_app->notch()->expandedRect().center().toPoint()));
        QTest::qWait(700);
        QVERIFY(model().expanded());
        QVERIFY(movePointer(kAway));
        QTRY_VERIFY_WITH_TIMEOUT(!model().expanded(), 3000);
    }

    // Outside the drawn notch the window's input region is empty: clicks reach the window below.
    void clicksBesideTheNotchReachTheWindowBelow()
    {
        ClickCatcher below;
        below.setGeometry(0, 0, 1920, 1080);
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below));
        notchWindow()->raise();
        QTest::qWait(200);

        const QRect frame = notchWindow()->geometry();
        const QPoint beside(frame.left() + 40, frame.top() + 200); // inside the frame, outside the notch
        QVERIFY(movePointer(beside));
        QVERIFY(xdotool({ QStringLiteral("click"), QStringLiteral("1") }));
        QTRY_COMPARE(below.presses, 1);
        QVERIFY(!model().expanded());
    }

    // The menu's "Settings…" opens the settings window once; asking again raises the same one.
    void settingsOpensOneWindow()
    {
        const auto settingsWindows = [] {
            int n = 0;
            for (QWindow* w : QGuiApplication::topLevelWindows())
                n += w->isVisible() && w->objectName() == QLatin1String("settings") ? 1 : 0;
            return n;
        };
        m_app->openSettings();
        QTRY_COMPARE(settingsWindows(), 1);
        m_app->openSettings();
        QTest::qWait(200);
        QCOMPARE(settingsWindows(), 1);
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->objectName() == QLatin1String("settings"))
                w->close();
        QTRY_COMPARE(settingsWindows(), 0);
    }

    void permissionRequestPeeksTheAgentsTab()
    {
        model().setTab(NotchTab::Kind::Clipboard);
        QVERIFY(!SpoolFixture::write(SpoolFixture::claude(permissionRequest(QStringLiteral("peek"))),
            QDateTime::currentDateTimeUtc()).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 5000);
        QElapsedTimer open;
        open.start();
        QCOMPARE(model().tab(), NotchTab(NotchTab::Kind::Agents));
        QVERIFY(!notchWindow()->isActive());
        // The pointer stays still and away, so the peek ends after its four seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!model().expanded(), 8000);
        QVERIFY2(open.elapsed() > 3500, qPrintable(QString::number(open.elapsed())));
    }
};

HALVANE_XVFB_TEST_MAIN(QApplication, TestNotchOnScreen, QApplication::setQuitOnLastWindowClosed(false))

#include "tst_notchonscreen.moc"
