// The notch on a real X server (a private Xvfb): the composition root's window at the top
// centre, opened by the pointer resting on it (moved with xdotool), closed after it leaves, and
// peeking the Agents tab when an agent asks for permission. CTest runs it twice: as is, and with
// Qt scaling by 2 as on a HiDPI desktop, where the X server counts twice Qt's pixels.

#include "Actions/FileActions.h"
#include "Agents/HookFixture.h"
#include "Agents/Hooks/HookInstaller.h"
#include "Agents/SpoolFixture.h"
#include "App/AppDelegate.h"
#include "App/AppMain.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"
#include "Notch/NotchWindowController.h"
#include "Platform/X11/X11.h"
#include "Platform/X11/X11PointerMonitor.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "DropGesture.h"
#include "QuickItems.h"
#include "QuietSpan.h"
#include "TestHome.h"
#include "Widgets/LaterStore.h"
#include "Widgets/ShelfStore.h"
#include "XvfbTest.h"

#include <QApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace {

QWindow* notchWindow()
{
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->objectName() == QLatin1String("notch"))
            return w;
    return nullptr;
}

QRect screenRect() { return QGuiApplication::primaryScreen()->geometry(); }

// The place in the X server's stacking order, bottom first, of the root's child that holds the
// window (its frame, under a window manager); -1 when unknown.
int stackingPlace(WId window)
{
    xcb_connection_t* c = X11::connection();
    const auto tree = [c](xcb_window_t of) {
        return std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)>(xcb_query_tree_reply(c, xcb_query_tree(c, of), nullptr), &std::free);
    };
    xcb_window_t top = xcb_window_t(window);
    for (auto at = tree(top); at && at->parent != X11::root(); at = tree(top))
        top = at->parent;
    const auto all = tree(X11::root());
    if (!all)
        return -1;
    const xcb_window_t* children = xcb_query_tree_children(all.get());
    const int n = xcb_query_tree_children_length(all.get());
    for (int i = 0; i < n; ++i)
        if (children[i] == top)
            return i;
    return -1;
}

// How long a look prompted by an event may take to be seen (a loaded machine's), never a pace
// that the monitor keeps.
constexpr int kLookMs = 500;

// A point of Qt's (the screen's corner is at the origin) in the X server's pixels.
QPoint device(QPoint logical)
{
    return (QPointF(logical) * QGuiApplication::primaryScreen()->devicePixelRatio()).toPoint();
}

bool movePointer(QPoint to)
{
    const QPoint at = device(to);
    return movePointerTo(at.x(), at.y());
}

QPoint away()
{
    const QRect screen = screenRect();
    return {screen.center().x(), screen.top() + screen.height() * 5 / 6};
}

// xdotool's words for a move to a point of Qt's, ended by a small move as a hand makes.
QJsonObject permissionRequest(const QString& session)
{
    return {{QStringLiteral("session_id"), session}, {QStringLiteral("hook_event_name"), QStringLiteral("PermissionRequest")}, {QStringLiteral("tool_name"), QStringLiteral("Bash")}, {QStringLiteral("cwd"), QStringLiteral("/work/proj")}};
}

// The texts of the shown items with that object name, in the app's windows.
void collectTexts(QQuickItem* item, const QString& name, QStringList& out)
{
    if (!item->isVisible())
        return;
    if (item->objectName() == name)
        out << item->property("text").toString();
    for (QQuickItem* child : item->childItems())
        collectTexts(child, name, out);
}

QStringList shownTexts(const QString& name)
{
    QStringList out;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isVisible())
            collectTexts(quick->contentItem(), name, out);
    return out;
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

    NotchModel& model() { return m_app->store<NotchModel>(); }

private slots:
    // The launch empties the answers folder, mirrors the setting into the marker, and sets the
    // agent store's callbacks before it starts: a request already in the spool peeks the notch.
    void initTestCase()
    {
        QmlWarnings::failTest();
        Defaults::shared().setValue(QStringLiteral("onboarded"), true);
        Defaults::shared().setValue(QStringLiteral("approvalSound"), false);
        QDir().mkpath(Paths::answers());
        QFile stale(Paths::answers() + QStringLiteral("/stale.json"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        QVERIFY(!SpoolFixture::write(SpoolFixture::claude(permissionRequest(QStringLiteral("early"))),
                                     QDateTime::currentDateTimeUtc())
                     .isEmpty());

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
        QmlWarnings::failTest();
        QVERIFY(movePointer(away()));
        QTRY_VERIFY(!model().expanded());
        // The pointer monitor has seen the move.
        QTRY_VERIFY(m_app->notch()->pointerInside(QRectF(away() - QPoint(2, 2), QSizeF(4, 4))));
    }

    void sitsAtTheTopCentre()
    {
        QWindow* window = notchWindow();
        const QRect frame = window->geometry();
        QCOMPARE(frame.top(), 0);
        QCOMPARE(frame.left() + frame.width() / 2, screenRect().width() / 2);
        // The X server agrees.
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(window->winId())});
        QVERIFY(tool.waitForFinished(5000));
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("Position: %1,0").arg(device(frame.topLeft()).x())), qPrintable(out));
        // And the platform layer reads it back as Qt placed it (as it reads full-screen windows).
        QCOMPARE(X11::rootGeometry(X11::Window(window->winId())), std::optional<QRect>(frame));

        // And a screenshot of the screen, once the notch's frame has reached it, shows the black
        // notch at the top centre, nothing below.
        const int height = int(model().notchSize().height());
        const int centre = screenRect().width() / 2;
        QImage shot;
        const auto colourAt = [&shot](int x, int y) { return QColor(shot.pixel(device({x, y}))); };
        QTRY_VERIFY_WITH_TIMEOUT((shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                                  colourAt(centre, height / 2) == QColor(Qt::black)),
                                 30000);
        if (qEnvironmentVariableIsSet("HALVANE_SCREENSHOT"))
            shot.save(qEnvironmentVariable("HALVANE_SCREENSHOT"));
        QCOMPARE(colourAt(centre, height / 2), QColor(Qt::black));
        QCOMPARE(colourAt(centre - 70, 2), QColor(Qt::black));
        QCOMPARE(colourAt(centre, height + 40), QColor(Qt::white));
        QCOMPARE(colourAt(centre - 300, 2), QColor(Qt::white));
    }

    // The pointer is followed by its own motion, never by polling: a warp, which sends no motion,
    // is seen as it crosses into or out of one of the app's windows (onto the closed notch, off
    // the open panel), and anywhere else once an opening by a key or a link looks for it.
    void pointerFollowedByMotionCrossingsAndLocate()
    {
        X11PointerMonitor monitor;
        QVERIFY(monitor.followsRawEvents());
        QVERIFY(movePointer({150, 350}));
        QTRY_COMPARE_WITH_TIMEOUT(monitor.position(), QPoint(150, 350), kLookMs);

        QWindow window;
        window.setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        window.setGeometry(400, 300, 100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto warpTo = [](QPoint to) {
            const QPoint at = device(to);
            return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        };
        QVERIFY(warpTo({450, 350}));
        QTRY_COMPARE_WITH_TIMEOUT(monitor.position(), QPoint(450, 350), kLookMs);
        QVERIFY(warpTo({160, 360}));
        QTRY_COMPARE_WITH_TIMEOUT(monitor.position(), QPoint(160, 360), kLookMs);

        QVERIFY(warpTo({170, 370}));
        monitor.locate();
        QCOMPARE(monitor.position(), QPoint(170, 370));
    }

    // Close to the notch too (the pointer resting on the open panel) only motion prompts a look:
    // a warp, which sends none, stays unseen (it crosses no window of the app), a real move is seen at once.
    void pointerCloseToTheNotchIsNotPolledFast()
    {
        X11PointerMonitor monitor;
        QVERIFY(monitor.followsRawEvents());
        QVERIFY(movePointer({150, 350}));
        QTRY_COMPARE_WITH_TIMEOUT(monitor.position(), QPoint(150, 350), kLookMs);
        monitor.setClose(true);
        const QPoint warp = device({160, 360});
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(warp.x()), QString::number(warp.y())}));
        // What must not come: a look that finds the warp, over many of the close pace's intervals
        // (a timer's, which nothing tells of having run).
        QuietSpan::ticks(X11PointerMonitor::kCloseIntervalMs, 8);
        QCOMPARE(monitor.position(), QPoint(150, 350));
        QVERIFY(movePointer({180, 380}));
        QTRY_COMPARE_WITH_TIMEOUT(monitor.position(), QPoint(180, 380), kLookMs);
    }

    // A raw event prompts a look at once, not after a timer; the events that follow within the
    // quiet span share one more look at its end. The pointer is warped (which sends no raw
    // event) and the raw events are handed to the monitor as the X server would send them; only
    // posted events run in between, no timers.
    void rawEventIsAnsweredAtOnceAndARunSharesOneMoreLook()
    {
        X11PointerMonitor monitor;
        QVERIFY(monitor.followsRawEvents());
        const xcb_query_extension_reply_t* input = xcb_get_extension_data(X11::connection(), &xcb_input_id);
        QVERIFY(input && input->present);
        xcb_ge_generic_event_t raw{};
        raw.response_type = XCB_GE_GENERIC;
        raw.extension = input->major_opcode;
        raw.event_type = XCB_INPUT_RAW_MOTION;
        const auto warpTo = [](QPoint to) {
            const QPoint at = device(to);
            return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        };

        QVERIFY(warpTo({150, 350}));
        monitor.nativeEventFilter("xcb_generic_event_t", &raw, nullptr);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(monitor.position(), QPoint(150, 350));

        QVERIFY(warpTo({170, 370}));
        monitor.nativeEventFilter("xcb_generic_event_t", &raw, nullptr);
        monitor.nativeEventFilter("xcb_generic_event_t", &raw, nullptr);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(monitor.position(), QPoint(150, 350));
        QTRY_COMPARE_WITH_TIMEOUT(monitor.position(), QPoint(170, 370), kLookMs);
    }

    // Each press is reported once, where the pointer is: a tap whose button is up again before
    // the look (xdotool's click, as a touchpad's tap), a click held past several looks, the
    // other buttons; turning the wheel is no press.
    void everyPressIsReportedOnce()
    {
        X11PointerMonitor monitor;
        QVERIFY(monitor.followsRawEvents());
        QVERIFY(movePointer({150, 350}));
        QTRY_COMPARE_WITH_TIMEOUT(monitor.position(), QPoint(150, 350), kLookMs);
        QSignalSpy pressed(&monitor, &PointerMonitor::pressed);
        // What must not come: a second report of the press, over several quiet spans of the raw
        // events.
        const auto settle = [] { QuietSpan::ticks(X11PointerMonitor::kRawQuietMs, 4); };

        for (const char* button : {"1", "3", "2"}) {
            pressed.clear();
            QVERIFY(xdotool({QStringLiteral("click"), QLatin1String(button)}));
            QTRY_COMPARE_WITH_TIMEOUT(pressed.size(), 1, kLookMs);
            settle();
            QCOMPARE(pressed.size(), 1);
            QCOMPARE(pressed.first().first().toPoint(), QPoint(150, 350));
        }

        pressed.clear();
        QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        QTRY_COMPARE_WITH_TIMEOUT(pressed.size(), 1, kLookMs);
        settle();
        QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        settle();
        QCOMPARE(pressed.size(), 1);

        pressed.clear();
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("4")}));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("5")}));
        settle();
        QCOMPARE(pressed.size(), 0);
    }

    void opensWhileThePointerRestsAndClosesAfterItLeaves()
    {
        QVERIFY(movePointer(m_app->notch()->hotRect().center().toPoint()));
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 3000);
        // Opening on hover leaves the keyboard with the user's application.
        QVERIFY(!notchWindow()->isActive());
        // Moving within the open panel keeps it open.
        QVERIFY(movePointer(m_app->notch()->expandedRect().center().toPoint()));
        QTRY_VERIFY(m_app->notch()->pointerInside(m_app->notch()->expandedRect()));
        // What must not come: the panel closing, over twice the close's wait (a timer's, which
        // nothing tells of having been started).
        QuietSpan::hold(700);
        QVERIFY(model().expanded());
        QVERIFY(movePointer(away()));
        QTRY_VERIFY_WITH_TIMEOUT(!model().expanded(), 3000);
    }

    // Outside the drawn notch the window's input region is empty: clicks reach the window below.
    void clicksBesideTheNotchReachTheWindowBelow()
    {
        ClickCatcher below;
        below.setGeometry(screenRect());
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below));
        notchWindow()->raise();
        QTRY_VERIFY(stackingPlace(notchWindow()->winId()) > stackingPlace(below.winId()));

        const QRect frame = notchWindow()->geometry();
        const QPoint beside(frame.left() + 40, frame.top() + 200); // inside the frame, outside the notch
        QVERIFY(movePointer(beside));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_COMPARE(below.presses, 1);
        QVERIFY(!model().expanded());
    }

    // A file dragged onto the notch by another program opens it, lands on the shelf as from a file
    // manager, and is taken as a copy: the source, which proposed a move, is told to keep its file.
    void fileDragOpensTheShelfAndIsCopied()
    {
        const qsizetype laterBefore = m_app->store<LaterStore>().items().size();
        QFile file(TestHome::path() + QStringLiteral("/report.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me\n");
        file.close();
        const QRect screen = screenRect();
        const QRect place(20, screen.height() / 2, 200, 100);
        QProcess source;
        source.start(QStringLiteral(HALVANE_DRAG_SOURCE), {file.fileName(), QString::number(place.x()), QString::number(place.y()), QString::number(place.width()), QString::number(place.height())});
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += source.readAllStandardOutput()).contains("ready\n"), 10000);

        // Press in the source, start the drag, rest on the notch until it opens, drop on the panel.
        QStringList words = dragIntoNotchWords(device(place.center()), device(m_app->notch()->hotRect().center().toPoint()),
                                               device(m_app->notch()->expandedRect().center().toPoint()));
        words << pauseWords("0.5") << QStringLiteral("mouseup") << QStringLiteral("1");
        QProcess hand;
        hand.start(QStringLiteral("xdotool"), words);
        QTRY_VERIFY_WITH_TIMEOUT(source.state() == QProcess::NotRunning, 15000);
        said += source.readAllStandardOutput();
        QCOMPARE(said, QByteArray("ready\ncopy\n"));
        QVERIFY(model().expanded());
        QVERIFY(file.exists());
        QCOMPARE(m_app->store<ShelfStore>().files(), QList<QUrl>{QUrl::fromLocalFile(file.fileName())});
        QCOMPARE(model().tab(), NotchTab(NotchTab::Kind::Shelf));
        QCOMPARE(m_app->store<LaterStore>().items().size(), laterBefore);
        QTRY_VERIFY_WITH_TIMEOUT(hand.state() == QProcess::NotRunning, 5000);
    }

    // Two pictures dragged from another program show the drop grid; let go on "Compress", they
    // start a compress job with both files instead of landing on the shelf.
    void filesDroppedOnATileStartItsJob()
    {
        const QList<QUrl> shelfBefore = m_app->store<ShelfStore>().files();
        QStringList pictures;
        for (const char* name : {"one.png", "two.png"}) {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            pictures << TestHome::path() + QLatin1Char('/') + QLatin1String(name);
            QVERIFY(picture.save(pictures.back()));
        }
        const QRect screen = screenRect();
        const QRect place(20, screen.height() / 2, 200, 100);
        QProcess source;
        source.start(QStringLiteral(HALVANE_DRAG_SOURCE), pictures + QStringList{QString::number(place.x()), QString::number(place.y()), QString::number(place.width()), QString::number(place.height())});
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += source.readAllStandardOutput()).contains("ready\n"), 10000);

        // The button stays down between the two hands: the X server holds it until the release.
        const QStringList words = dragIntoNotchWords(device(place.center()), device(m_app->notch()->hotRect().center().toPoint()),
                                                     device(m_app->notch()->expandedRect().center().toPoint()));
        QProcess hand;
        hand.start(QStringLiteral("xdotool"), words);
        QTRY_VERIFY_WITH_TIMEOUT(hand.state() == QProcess::NotRunning, 10000);
        auto* window = qobject_cast<QQuickWindow*>(notchWindow());
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(dropTile(window->contentItem(), QStringLiteral("compress")), 5000);
        QQuickItem* tile = dropTile(window->contentItem(), QStringLiteral("compress"));
        // Aimed at the tile's centre once its spring has settled.
        const QPoint centre = restingCentre(tile);
        hand.start(QStringLiteral("xdotool"), releaseOnWords(device(centre)));
        QTRY_VERIFY_WITH_TIMEOUT(source.state() == QProcess::NotRunning, 15000);
        said += source.readAllStandardOutput();
        QCOMPARE(said, QByteArray("ready\ncopy\n"));

        FileActions& actions = m_app->store<FileActions>();
        QVERIFY(actions.hasJob());
        QCOMPARE(actions.jobAction(), FileAction::Action::Compress);
        QStringList files = actions.jobFiles();
        files.sort();
        QCOMPARE(files, pictures);
        QCOMPARE(m_app->store<ShelfStore>().files(), shelfBefore);
        QTRY_VERIFY_WITH_TIMEOUT(hand.state() == QProcess::NotRunning, 5000);
        actions.close();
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
        // The window manager shows the window's own title, once.
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->objectName() == QLatin1String("settings")) {
                QProcess xprop;
                xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("_NET_WM_NAME")});
                QVERIFY(xprop.waitForFinished(5000));
                QCOMPARE(xprop.readAllStandardOutput().trimmed(), QByteArray(R"(_NET_WM_NAME(UTF8_STRING) = "Halvane Settings")"));
            }
        m_app->openSettings();
        // What must not come: a second window. The first was made before openSettings() returned;
        // the short span covers anything the second call queued.
        QuietSpan::hold();
        QCOMPARE(settingsWindows(), 1);
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->objectName() == QLatin1String("settings"))
                w->close();
        QTRY_COMPARE(settingsWindows(), 0);
    }

    // Claude Code's automatic mode stops for the user: its Notification runs the installed
    // hook from Node, and the row of the peeked Agents tab says the session waits.
    void agentNeedingInputShowsWaiting()
    {
        QVERIFY(HookInstaller::installClaude());
        QFile settings(Paths::claudeSettings());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QString command = QJsonDocument::fromJson(settings.readAll())
                                    .object()[QStringLiteral("hooks")][QStringLiteral("Notification")][0][QStringLiteral("hooks")][0][QStringLiteral("command")]
                                    .toString();
        QVERIFY(command.contains(HookInstaller::marker));
        QFile fixture(TestPaths::fixture("/agents/claude-needs-input.json"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QString message = QStringLiteral("Auto mode can't check actions in this session and needs your choice");

        model().setTab(NotchTab::Kind::Clipboard);
        QProcess claude;
        HookFixture::startFromNode(claude, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, fixture.readAll());
        QVERIFY(claude.waitForFinished(10000));
        QCOMPARE(claude.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 5000);
        QCOMPARE(model().tab(), NotchTab(NotchTab::Kind::Agents));
        QTRY_VERIFY_WITH_TIMEOUT(shownTexts(QStringLiteral("message")).contains(message), 3000);
        QVERIFY(shownTexts(QStringLiteral("status")).contains(QStringLiteral("Waiting for you")));
        QVERIFY(!shownTexts(QStringLiteral("status")).contains(QStringLiteral("Working")));
        QTRY_VERIFY_WITH_TIMEOUT(!model().expanded(), 8000);
    }

    void permissionRequestPeeksTheAgentsTab()
    {
        model().setTab(NotchTab::Kind::Clipboard);
        // Timed from the model's own changes: a poll that notices the opening late on a loaded
        // machine would shorten the peek it measures.
        QElapsedTimer open;
        qint64 openFor = -1;
        const auto timing = connect(&model(), &NotchModel::modeChanged, this, [&] {
            if (model().expanded())
                open.start();
            else if (open.isValid() && openFor < 0)
                openFor = open.elapsed();
        });
        QVERIFY(!SpoolFixture::write(SpoolFixture::claude(permissionRequest(QStringLiteral("peek"))),
                                     QDateTime::currentDateTimeUtc())
                     .isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 5000);
        QCOMPARE(model().tab(), NotchTab(NotchTab::Kind::Agents));
        QVERIFY(!notchWindow()->isActive());
        // The pointer stays still and away, so the peek ends after its four seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!model().expanded(), 8000);
        disconnect(timing);
        QVERIFY2(openFor > 3500, qPrintable(QString::number(openFor)));
    }
};

HALVANE_XVFB_TEST_MAIN(QApplication, TestNotchOnScreen, AppMain::describeApplication(); QApplication::setQuitOnLastWindowClosed(false))

#include "tst_notchonscreen.moc"
