// The launched app's ways in, on a real X server (a private Xvfb with openbox): every action the
// tray, a "halvane:" link or the command bar offers reaches its feature; the command bar's
// "Capture screenshot" opens the editor on the shot; and a window the user minimized comes back
// when it is opened again; files dropped from another program on a file action give its panel the
// keyboard; a reminder checked off in the Reminders tab comes back with Undo a second later. The
// desktop's region capture and colour picker are fakes at the seam the stores take; the clipboard,
// the QR codec, text recognition and the calendars folder are the real ones.

#include "Actions/FileActions.h"
#include "FakeQuickScreen.h"
#include "Agents/AgentStore.h"
#include "App/AppDelegate.h"
#include "App/UpdateController.h"
#include "Command/CommandStore.h"
#include "Custom/WidgetBuilder.h"
#include "Editor/ScreenshotStore.h"
#include "Editor/ShotDocument.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"
#include "Notch/NotchWindowController.h"
#include "Onboarding/FeedbackState.h"
#include "Openbox.h"
#include "Platform/Calendar/Calendars.h"
#include "Platform/X11/X11.h"
#include "Platform/X11/X11Ewmh.h"
#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "DropGesture.h"
#include "QuickItems.h"
#include "TestHome.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/FocusStore.h"
#include "Widgets/QuickToolsStore.h"
#include "Widgets/RemindersStore.h"
#include "Widgets/Translation.h"
#include "Widgets/ToolEngines/DesktopQuickTools.h"
#include "XvfbTest.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRasterWindow>

#include <map>

#include <xcb/xcb.h>

namespace {

using A = AppActions::AppAction;
using P = AppActions::Place;

// The screenshots' region capture: writes the picture it holds, as a capture tool does once the
// user chose a region.
class FakeCapture final : public ShotCapture {
public:
    QImage shot;
    int calls = 0;

    void capture(const QString& target, RegionCapture::Done done) override
    {
        ++calls;
        shot.save(target, "PNG");
        QTimer::singleShot(0, qApp, [done] { done(std::nullopt); });
    }
};

bool key(const QString& combination) { return xdotool({QStringLiteral("key"), combination}); }

// The app's shown windows of a scene.
QList<QWindow*> shown(const QString& id)
{
    QList<QWindow*> out;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->objectName() == id)
            out << window;
    return out;
}

QWindow* shownOne(const QString& id)
{
    const QList<QWindow*> windows = shown(id);
    return windows.size() == 1 ? windows.first() : nullptr;
}

QQuickItem* named(QQuickItem* root, const QString& name) { return namedItem(root, name); }

// Clicks the middle of `item` with the pointer, once the item has stopped moving.
bool clickWhereItRests(QQuickItem* item)
{
    const QPoint at = restingCentre(item);
    return movePointerTo(at.x(), at.y()) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

QImage textPicture(const QString& text)
{
    QImage image(800, 200, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(64);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// A desktop panel along the bottom of the screen, as most desktops have: a dock window that
// reserves its height with a strut, so the window manager's work area ends above it.
class BottomPanel {
public:
    explicit BottomPanel(int height)
    {
        xcb_connection_t* c = X11::connection();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const uint16_t width = screen->width_in_pixels;
        const uint16_t bottom = screen->height_in_pixels;
        m_window = xcb_generate_id(c);
        const uint32_t values[] = {0x303030};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, X11::root(), 0, int16_t(bottom - height), width,
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
        const uint32_t dock = X11::atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, X11::atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
        // left, right, top, bottom, then the start and end of each along its edge
        const uint32_t strut[12] = {0, 0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, 0, uint32_t(width - 1)};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, X11::atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                            12, strut);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, X11::atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
        xcb_map_window(c, m_window);
        xcb_flush(c);
    }
    ~BottomPanel()
    {
        xcb_destroy_window(X11::connection(), m_window);
        xcb_flush(X11::connection());
        // The tests after it find the whole screen again.
        (void)QTest::qWaitFor([] {
            const QScreen* screen = QGuiApplication::primaryScreen();
            return screen->availableGeometry() == screen->geometry();
        });
    }
    BottomPanel(const BottomPanel&) = delete;
    BottomPanel& operator=(const BottomPanel&) = delete;

private:
    uint32_t m_window = 0;
};

const QStringList kWindows{QStringLiteral("settings"), QStringLiteral("welcome"), QStringLiteral("feedback"),
                           QStringLiteral("editor")};

} // namespace

class TestAppDoorsOnScreen : public QObject {
    Q_OBJECT

    QProcess m_wm;
    FakeCapture m_capture;
    FakeQuickScreen m_screen;
    std::unique_ptr<AppDelegate> m_app;
    QList<QUrl> m_opened; // what the app asked the desktop to open

    NotchModel& model() { return m_app->store<NotchModel>(); }

    // No window of the app's scenes open, the notch closed.
    bool settle()
    {
        for (const QString& id : kWindows)
            for (QWindow* window : shown(id))
                window->close();
        if (m_app->notch())
            m_app->notch()->collapse();
        return QTest::qWaitFor([] {
            return std::none_of(kWindows.begin(), kWindows.end(), [](const QString& id) { return !shown(id).isEmpty(); });
        });
    }

    // An agent session as a coding agent's hook reports it, without a process id.
    void startSession()
    {
        const QJsonObject event{{"agent", "claude"},
                                {"payload", QJsonObject{{"session_id", "door"}, {"hook_event_name", "UserPromptSubmit"}, {"prompt", "hi"}, {"cwd", TestHome::path()}}}};
        QDir().mkpath(Paths::events());
        const QString name = QString::number(QDateTime::currentSecsSinceEpoch()) + QStringLiteral("000000-77.json");
        QFile file(Paths::events() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(event).toJson(QJsonDocument::Compact));
    }

public slots:
    void openedByDesktop(const QUrl& url) { m_opened << url; }

private slots:
    void initTestCase()
    {
        QmlWarnings::failTest();
        QVERIFY(startOpenbox(m_wm));
        // Files and folders the app opens come here instead of a file manager.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openedByDesktop");
        Defaults::shared().setValue(QStringLiteral("onboarded"), true);
        Defaults::shared().setValue(QStringLiteral("peekOnApproval"), false);
        Paths::ensureDirectories();
        QDir().mkpath(QDir::homePath() + QStringLiteral("/Pictures/Screenshots"));
        m_app = std::make_unique<AppDelegate>(AppDelegate::Desktop{&m_capture, &m_screen});
        m_app->launch();
        QVERIFY(m_app->notch());
        QVERIFY(movePointerTo(960, 900));
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        m_app.reset();
        m_wm.terminate();
        m_wm.waitForFinished(3000);
    }

    void init()
    {
        QmlWarnings::failTest();
        QVERIFY(settle());
    }

    // The notch opened by its hot key, "capture" typed into its command bar and Return: the
    // region capture writes a screenshot, and the editor window shows it.
    void commandBarCaptureShowsTheShotInTheEditor()
    {
        m_capture.shot = QImage(640, 400, QImage::Format_RGB32);
        m_capture.shot.fill(QColor(200, 60, 30));
        const int calls = m_capture.calls;
        QVERIFY(key(QStringLiteral("ctrl+alt+space")));
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 3000);
        QTRY_VERIFY(QGuiApplication::focusWindow() != nullptr);
        QVERIFY(key(QStringLiteral("c")));
        QTRY_VERIFY(m_app->store<CommandStore>().isOpen());
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("apture")}));
        QTRY_COMPARE(m_app->store<CommandStore>().query(), QStringLiteral("capture"));
        QCOMPARE(m_app->store<CommandStore>().results().value(0).title, QStringLiteral("Capture screenshot"));
        QVERIFY(key(QStringLiteral("Return")));

        QTRY_VERIFY_WITH_TIMEOUT(shownOne(QStringLiteral("editor")), 5000);
        QCOMPARE(m_capture.calls, calls + 1);
        QVERIFY(!model().expanded());
        const QString folder = ScreenshotStore::folder();
        const QUrl source = m_app->store<ShotDocument>().sourceUrl();
        QCOMPARE(QFileInfo(source.toLocalFile()).path(), folder);
        QVERIFY(QFileInfo(source.toLocalFile()).fileName().startsWith(QStringLiteral("Screenshot ")));
        QCOMPARE(m_app->store<ShotDocument>().image().size(), QSize(640, 400));

        // What the window draws in the middle of its canvas is the shot.
        auto* window = qobject_cast<QQuickWindow*>(shownOne(QStringLiteral("editor")));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem* canvas = named(window->contentItem(), QStringLiteral("canvas"));
        QVERIFY(canvas);
        QTRY_VERIFY(canvas->isVisible() && canvas->width() > 100);
        const QPointF middle = canvas->mapToScene(QPointF(canvas->width() / 2, canvas->height() / 2));
        QTRY_COMPARE(window->grabWindow().pixelColor((middle * window->devicePixelRatio()).toPoint()),
                     QColor(200, 60, 30));
    }

    // Opening a window the user minimized shows it again, normal, in front and focused, and
    // opens no second one; whether a link, the tray or the command bar asks.
    void minimizedWindowComesBack_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("link"); // empty: the action
        QTest::addColumn<A>("action");
        QTest::newRow("settings by link") << "settings"
                                          << "halvane://settings" << A::Settings;
        QTest::newRow("feedback from the tray") << "feedback"
                                                << "" << A::SendFeedback;
        QTest::newRow("welcome from the tray") << "welcome"
                                               << "" << A::Welcome;
        QTest::newRow("editor from the command bar") << "editor"
                                                     << "" << A::ScreenshotEditor;
    }

    void minimizedWindowComesBack()
    {
        QFETCH(QString, id);
        QFETCH(QString, link);
        QFETCH(A, action);
        const auto open = [&] {
            if (link.isEmpty())
                m_app->store<AppActions>().perform(action);
            else
                m_app->openUrls({QUrl(link)});
        };
        open();
        QTRY_VERIFY_WITH_TIMEOUT(shownOne(id), 5000);
        QWindow* window = shownOne(id);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);

        // As the title bar's button does: the window manager iconifies it.
        QVERIFY(xdotool({QStringLiteral("windowminimize"), QString::number(window->winId())}));
        QTRY_VERIFY_WITH_TIMEOUT(window->windowStates().testFlag(Qt::WindowMinimized), 3000);
        QTRY_VERIFY(!window->isExposed());

        open();
        QTRY_VERIFY_WITH_TIMEOUT(window->isExposed(), 3000);
        QCOMPARE(window->windowStates(), Qt::WindowStates(Qt::WindowNoState));
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QCOMPARE(shown(id).size(), 1);
    }

    // Each window opens whole inside the screen's available area, its frame included, as the
    // window manager shows it.
    void windowsOpenInsideTheScreen_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<A>("action");
        QTest::newRow("settings") << "settings" << A::Settings;
        QTest::newRow("editor") << "editor" << A::ScreenshotEditor;
        QTest::newRow("welcome") << "welcome" << A::Welcome;
        QTest::newRow("feedback") << "feedback" << A::SendFeedback;
    }

    void windowsOpenInsideTheScreen()
    {
        QFETCH(QString, id);
        QFETCH(A, action);
        // A panel whose strut leaves 720 pixels of height, as a laptop's 768-pixel screen with
        // its panel does: the settings and editor windows, framed, are taller than that.
        const BottomPanel panel(360);
        QTRY_COMPARE(QGuiApplication::primaryScreen()->availableGeometry().bottom(),
                     QGuiApplication::primaryScreen()->geometry().bottom() - 360);
        m_app->store<AppActions>().perform(action);
        QTRY_VERIFY_WITH_TIMEOUT(shownOne(id), 5000);
        QWindow* window = shownOne(id);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(!window->frameMargins().isNull());
        // Where the frame is once the window manager has placed it and the app has had its say:
        // the app places a window once more as it is first exposed (which it has been), and the
        // place it asked for is where the X server holds the window once the window manager has
        // carried it out, or the window manager's own choice once the app has heard of it.
        QTRY_VERIFY_WITH_TIMEOUT(X11::rootGeometry(quint32(window->winId())) == window->geometry(), 10000);
        const QRect available = window->screen()->availableGeometry();
        const QMargins frame = window->frameMargins();
        const std::optional<QRect> client = X11::rootGeometry(quint32(window->winId()));
        QVERIFY(client);
        const QRect framed = client->marginsAdded(frame);
        QVERIFY2(available.contains(framed),
                 qPrintable(QStringLiteral("%1,%2 %3×%4 outside %5,%6 %7×%8")
                                .arg(framed.x())
                                .arg(framed.y())
                                .arg(framed.width())
                                .arg(framed.height())
                                .arg(available.x())
                                .arg(available.y())
                                .arg(available.width())
                                .arg(available.height())));
        QVERIFY(window->size().width() >= window->minimumSize().width());
    }

    // Two pictures dragged from another program and let go on the drop grid's "Compress" open
    // the action panel with the keyboard, though the user was typing elsewhere: Return runs the
    // job, Escape closes the panel, and the keyboard goes back to the window that had it.
    void dropOnAnActionGivesItsPanelTheKeyboard()
    {
        QRasterWindow typing; // the window the user types in
        typing.setGeometry(900, 600, 300, 200);
        typing.show();
        QVERIFY(QTest::qWaitForWindowExposed(&typing));

        QStringList pictures;
        for (const char* name : {"drop-one.png", "drop-two.png"}) {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(Qt::darkBlue);
            pictures << TestHome::path() + QLatin1Char('/') + QLatin1String(name);
            QVERIFY(picture.save(pictures.back()));
        }
        QProcess source;
        source.start(QStringLiteral(HALVANE_DRAG_SOURCE),
                     QStringList{"--no-focus"} + pictures + QStringList{"20", "500", "200", "100"});
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += source.readAllStandardOutput()).contains("ready\n"), 10000);
        // Where the window manager put it.
        std::optional<QRect> placed;
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (const X11Ewmh::ClientWindow& window : X11Ewmh::clientWindows())
                if (window.pid == qint32(source.processId()))
                    placed = X11::rootGeometry(window.id);
            return placed.has_value();
        }(),
                                 5000);
        const QPoint grip = placed->center();
        // The user goes back to typing.
        QVERIFY(xdotool({QStringLiteral("windowactivate"), QString::number(typing.winId())}));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), &typing, 5000);

        // Press in the source, start the drag, rest on the notch until it opens and shows the grid.
        const QStringList words = dragIntoNotchWords(grip, m_app->notch()->hotRect().center().toPoint(),
                                                     m_app->notch()->expandedRect().center().toPoint());
        QProcess hand;
        hand.start(QStringLiteral("xdotool"), words);
        QTRY_VERIFY_WITH_TIMEOUT(hand.state() == QProcess::NotRunning, 10000);
        auto* notch = qobject_cast<QQuickWindow*>(shownOne(QStringLiteral("notch")));
        QVERIFY(notch);
        QTRY_VERIFY_WITH_TIMEOUT(dropTile(notch->contentItem(), QStringLiteral("compress")), 5000);
        QQuickItem* tile = dropTile(notch->contentItem(), QStringLiteral("compress"));
        QVERIFY(tile);
        hand.start(QStringLiteral("xdotool"), releaseOnWords(restingCentre(tile))); // once the tile's spring has settled
        QTRY_VERIFY_WITH_TIMEOUT(source.state() == QProcess::NotRunning, 15000);
        said += source.readAllStandardOutput();
        QCOMPARE(said, QByteArray("ready\ncopy\n"));
        QTRY_VERIFY_WITH_TIMEOUT(hand.state() == QProcess::NotRunning, 5000);

        FileActions& actions = m_app->store<FileActions>();
        QVERIFY(actions.hasJob());
        QCOMPARE(actions.jobAction(), FileAction::Action::Compress);
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), notch, 5000);
        QVERIFY(key(QStringLiteral("Return")));
        QTRY_COMPARE_WITH_TIMEOUT(actions.phase(), FileActions::Phase::Done, 10000);
        QVERIFY(key(QStringLiteral("Escape")));
        QTRY_VERIFY(!actions.hasJob());
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), &typing, 5000);
    }

    // The Reminders tab as a user has it: a reminder another program (todoman) wrote into the
    // calendars folder, checked off with the pointer, then Undo a second later, after the folder
    // watcher has reloaded the folder that the completion rewrote. The row comes back, and
    // todoman, reading the same folder, agrees the reminder is open again.
    void reminderUndoneASecondAfterItsCheck()
    {
        const QString todoman = QStringLiteral("/usr/bin/todoman");
        if (!QFile::exists(todoman))
            HALVANE_CANT_RUN("todoman is not installed (scripts/deps installs it)");
        const QString root = Calendars::root();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/home")));
        QVERIFY(QDir().mkpath(TestHome::path() + QStringLiteral("/.config/todoman")));
        QVERIFY(AtomicFile::write(TestHome::path() + QStringLiteral("/.config/todoman/config.py"),
                                  "path = \"" + QFile::encodeName(root) + "/*\"\ncache_path = \""
                                      + QFile::encodeName(TestHome::path()) + "/todoman.sqlite3\"\n"
                                                                              "default_list = \"home\"\n"));
        // todoman's word on the one to-do: completed or not; nothing when it can't say.
        const auto completed = [&]() -> QVariant {
            QProcess p;
            p.start(todoman, {QStringLiteral("--porcelain"), QStringLiteral("list"), QStringLiteral("--status"), QStringLiteral("ANY")});
            if (!p.waitForFinished(30000))
                return {};
            const QJsonArray todos = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
            return todos.size() == 1 ? QVariant(todos.first()[QStringLiteral("completed")].toBool()) : QVariant();
        };
        QProcess writer;
        writer.start(todoman, {QStringLiteral("new"), QStringLiteral("-l"), QStringLiteral("home"), QStringLiteral("Water the plants")});
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitCode(), 0);
        QCOMPARE(completed(), QVariant(false));

        RemindersStore& store = m_app->store<RemindersStore>();
        QTRY_VERIFY_WITH_TIMEOUT(store.items().size() == 1, 5000); // the watcher saw todoman's file
        model().setTab(NotchTab::Kind::Reminders);
        QVERIFY(key(QStringLiteral("ctrl+alt+space")));
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 3000);
        QTRY_COMPARE(shownItems(QStringLiteral("reminderRow")).size(), 1);
        QQuickItem* check = named(shownItems(QStringLiteral("reminderRow")).first(), QStringLiteral("checkCircle"));
        QVERIFY(check);

        QSignalSpy loaded(&store, &RemindersStore::loaded);
        QVERIFY(clickWhereItRests(check));
        QTRY_COMPARE(shownItems(QStringLiteral("undoButton")).size(), 1);
        const QString file = root + QStringLiteral("/home/") + QDir(root + QStringLiteral("/home")).entryList({"*.ics"}).value(0);
        QVERIFY(AtomicFile::read(file).value_or(QByteArray()).contains("STATUS:COMPLETED"));
        // The reload that drops the completed to-do has come (later than the second on a busy
        // machine).
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0 && store.items().isEmpty(), 15000);
        QCOMPARE(store.items().size(), 0);
        QVERIFY(clickWhereItRests(shownItems(QStringLiteral("undoButton")).first()));
        QTRY_COMPARE(shownItems(QStringLiteral("undoButton")).size(), 0);
        QTRY_COMPARE(shownItems(QStringLiteral("reminderTitle")).size(), 1);
        QCOMPARE(shownItems(QStringLiteral("reminderTitle")).first()->property("text").toString(),
                 QStringLiteral("Water the plants"));
        QCOMPARE(completed(), QVariant(false));
        QVERIFY(key(QStringLiteral("Escape")));
        QTRY_VERIFY(!model().expanded());
    }

    // A translator that fails with a long message: the popup says so in a few lines cut with
    // "…", inside the open notch, and the pointer resting on them shows the whole message.
    void longTranslationErrorStaysInTheNotch()
    {
        const QString bin = TestHome::path() + QStringLiteral("/translator-bin");
        QVERIFY(QDir().mkpath(bin));
        QStringList modes;
        for (int i = 0; i < 80; ++i)
            modes << QStringLiteral("eng-x%1 x%1-eng").arg(i);
        const QString complaint = QStringLiteral("Error: Mode eng-spa does not exist. Try one of: ") + modes.join(u' ');
        QVERIFY(AtomicFile::write(bin + QStringLiteral("/apertium"),
                                  "#!/bin/sh\nif [ \"$1\" = -l ]; then echo eng-spa; exit 0; fi\ncat >/dev/null\necho '"
                                      + complaint.toUtf8() + "' >&2\nexit 1\n"));
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/apertium"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
        const auto restore = qScopeGuard([path] { qputenv("PATH", path); });

        QGuiApplication::clipboard()->setText(QStringLiteral("Hello"));
        model().setTab(NotchTab::Kind::Tools);
        QVERIFY(key(QStringLiteral("ctrl+alt+space")));
        QTRY_VERIFY_WITH_TIMEOUT(model().expanded(), 3000);
        QTRY_COMPARE(shownItems(QStringLiteral("translate")).size(), 1);
        QVERIFY(clickWhereItRests(shownItems(QStringLiteral("translate")).first()));
        const QString note = QStringLiteral("The eng-spa translator failed: ") + complaint;
        QTRY_COMPARE_WITH_TIMEOUT(m_app->store<QuickToolsStore>().translation()->note(), note, 10000);
        QTRY_COMPARE(shownItems(QStringLiteral("translated")).size(), 1);
        QQuickItem* text = shownItems(QStringLiteral("translated")).first();
        QTRY_COMPARE(text->property("text").toString(), note);
        QVERIFY(text->property("truncated").toBool());
        const QRect screen = text->window()->screen()->geometry();
        // The popup places itself by its height, which a busy machine lays out a moment after
        // the text shows: wait for the place, with time to spare.
        QPointF top;
        double bottom = 0;
        const auto placed = [&] {
            const QRectF shown = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
            top = text->window()->mapToGlobal(shown.topLeft().toPoint());
            bottom = top.y() + shown.height();
            return bottom <= screen.top() + NotchGeometry::openHeight();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(placed(), qPrintable(QStringLiteral("%1 below %2").arg(bottom).arg(NotchGeometry::openHeight())),
                                  30000);
        // The whole popup too, the language pair under the text included.
        QQuickItem* popup = text->parentItem()->parentItem();
        const QRectF box = popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height()));
        const double boxBottom = text->window()->mapToGlobal(box.bottomLeft().toPoint()).y();
        QVERIFY2(boxBottom <= screen.top() + NotchGeometry::openHeight(),
                 qPrintable(QStringLiteral("popup %1 below %2").arg(boxBottom).arg(NotchGeometry::openHeight())));

        QVERIFY(movePointerTo(int(top.x() + 20), int(top.y() + 6)));
        QTRY_COMPARE_WITH_TIMEOUT(shownItems(QStringLiteral("panelToolTipText")).size(), 1, 3000);
        QCOMPARE(shownItems(QStringLiteral("panelToolTipText")).first()->property("text").toString(), note);
        QVERIFY(key(QStringLiteral("Escape")));
    }

    // Every action the tray, a link or the command bar offers, run on the app as launched,
    // reaches what it is for: a window opens, a store acts, a tab shows. Quit, which ends the
    // app's event loop, comes last.
    void everyOfferedActionReachesItsFeature()
    {
        struct Door {
            QString link; // how a link asks for it, where a link does
            std::function<void()> before;
            std::function<bool()> reached;
        };
        AppDelegate& app = *m_app;
        std::map<A, Door> doors;
        const auto expand = [&app] { app.notch()->expand(std::nullopt, true); };
        const auto expanded = [&app] { return app.store<NotchModel>().expanded(); };
        const auto collapsed = [&app] { return !app.store<NotchModel>().expanded(); };
        const auto window = [](const QString& id) { return [id] { return shownOne(id) != nullptr; }; };

        doors[A::Toggle].reached = expanded;
        doors[A::Close].before = expand;
        doors[A::Close].reached = collapsed;
        // A link naming no process jumps to the first session without one, closing the notch.
        doors[A::Jump].before = [&] {
            startSession();
            // Agents running elsewhere on the machine may show too, each with its process.
            QTRY_VERIFY_WITH_TIMEOUT(std::any_of(app.store<AgentStore>().sessions().begin(), app.store<AgentStore>().sessions().end(),
                                                 [](const AgentSession& s) { return s.cwd == TestHome::path() && !s.pid; }),
                                     10000);
            expand();
        };
        doors[A::Jump].reached = collapsed;
        doors[A::Open].link = QStringLiteral("halvane://open?tab=focus");
        doors[A::Open].reached = [&app] {
            return app.store<NotchModel>().expanded() && app.store<NotchModel>().tab() == NotchTab(NotchTab::Kind::Focus);
        };
        // The cycle's link, as a Wayland desktop's binding runs it: a cycle starts on the history
        // and, with no key held, ends on the entry shown.
        QObject watcher;
        int cycleChanges = 0;
        QObject::connect(&app.store<NotchModel>(), &NotchModel::clipCycleChanged, &watcher, [&cycleChanges] { ++cycleChanges; });
        doors[A::ClipCycle].before = [&app, &cycleChanges] {
            const int before = int(app.store<ClipboardStore>().items().size());
            QGuiApplication::clipboard()->setText(QStringLiteral("cycled by a link"));
            QTRY_COMPARE_WITH_TIMEOUT(int(app.store<ClipboardStore>().items().size()), before + 1, 3000);
            cycleChanges = 0;
        };
        doors[A::ClipCycle].reached = [&app, &cycleChanges] {
            return cycleChanges >= 2 && !app.store<NotchModel>().clipCycle()
                && app.store<ClipboardStore>().items().value(0).text == QStringLiteral("cycled by a link");
        };
        doors[A::NewWidget].before = [&app] { app.store<WidgetBuilder>().setIsOpen(false); };
        doors[A::NewWidget].reached = [&app] { return app.store<WidgetBuilder>().isOpen() && app.store<NotchModel>().expanded(); };
        doors[A::Welcome].reached = window(QStringLiteral("welcome"));
        doors[A::Settings].reached = window(QStringLiteral("settings"));
        doors[A::WidgetsFolder].before = [this] { m_opened.clear(); };
        doors[A::WidgetsFolder].reached = [this] {
            return m_opened == QList<QUrl>{QUrl::fromLocalFile(Paths::widgets())};
        };
        doors[A::CheckForUpdates].reached = [&app] {
            const auto flash = app.store<NotchModel>().flashMessage();
            return flash && flash->detail == app.store<UpdateController>().checkForUpdates();
        };
        doors[A::SendFeedback].before = [&app] { app.store<FeedbackState>().setKind(FeedbackState::Kind::Bug); };
        doors[A::SendFeedback].reached = [&app] {
            return shownOne(QStringLiteral("feedback")) && app.store<FeedbackState>().kind() == FeedbackState::Kind::Feedback;
        };
        doors[A::ReportBug].before = [&app] { app.store<FeedbackState>().setKind(FeedbackState::Kind::Feedback); };
        doors[A::ReportBug].reached = [&app] {
            return shownOne(QStringLiteral("feedback")) && app.store<FeedbackState>().kind() == FeedbackState::Kind::Bug;
        };
        doors[A::Quit]; // below: it ends the event loop
        int captures = 0;
        doors[A::Capture].before = [&] {
            captures = m_capture.calls;
            m_capture.shot = QImage(320, 200, QImage::Format_RGB32);
            m_capture.shot.fill(Qt::darkGreen);
        };
        doors[A::Capture].reached = [&] {
            return m_capture.calls == captures + 1 && shownOne(QStringLiteral("editor"))
                && app.store<ShotDocument>().image().size() == QSize(320, 200);
        };
        doors[A::ScreenshotEditor].reached = window(QStringLiteral("editor"));
        doors[A::PickColor].before = [this] { m_screen.color = QColor(0x12, 0xab, 0x40); };
        doors[A::PickColor].reached = [&app] {
            return app.store<QuickToolsStore>().colors().value(0) == QStringLiteral("#12AB40")
                && QGuiApplication::clipboard()->text() == QStringLiteral("#12AB40");
        };
        doors[A::GrabText].before = [this] { m_screen.region = textPicture(QStringLiteral("hello world")); };
        doors[A::GrabText].reached = [] {
            return QGuiApplication::clipboard()->text().trimmed() == QStringLiteral("hello world");
        };
        const QString code = QStringLiteral("https://example.org/door");
        doors[A::ScanQR].before = [this, code] { m_screen.region = m_screen.desktop.makeQr(code); };
        doors[A::ScanQR].reached = [&app, code] { return app.store<QuickToolsStore>().scanned() == code; };
        doors[A::MakeQR].before = [] { QGuiApplication::clipboard()->setText(QStringLiteral("make me a code")); };
        doors[A::MakeQR].reached = [&app] {
            return app.store<QuickToolsStore>().hasQr() && app.store<QuickToolsStore>().qrText() == QStringLiteral("make me a code");
        };
        // The command bar's entry then offers to pause what it started.
        doors[A::ToggleFocus].before = [&app] { app.store<FocusStore>().pause(); };
        doors[A::ToggleFocus].reached = [&app] {
            if (!app.store<FocusStore>().running())
                return false;
            app.store<CommandStore>().setQuery(QStringLiteral("focus timer"));
            return app.store<CommandStore>().results().value(0).title == QStringLiteral("Pause focus timer");
        };

        const QMetaEnum names = QMetaEnum::fromType<A>();
        for (const AppActions::Row& row : AppActions::table()) {
            const char* name = names.valueToKey(int(row.action));
            if (!(row.places & (P::Tray | P::Url | P::CommandBar)))
                continue;
            QVERIFY2(doors.count(row.action), name);
            if (row.action == A::Quit)
                continue;
            const Door& door = doors[row.action];
            QVERIFY2(settle(), name);
            if (door.before)
                door.before();
            if (QTest::currentTestFailed())
                return;
            if (row.places.testFlag(P::Url))
                m_app->openUrls({QUrl(door.link.isEmpty() ? QStringLiteral("halvane://") + row.raw : door.link)});
            else
                m_app->store<AppActions>().perform(row.action);
            QVERIFY2(QTest::qWaitFor(door.reached, 10000), name);
        }
        m_app->store<CommandStore>().close();
        m_app->store<FocusStore>().pause();
        QVERIFY(settle());

        // Quit ends the event loop the app runs in.
        QTimer::singleShot(0, &app, [&app] { app.store<AppActions>().perform(A::Quit); });
        QTimer timeout;
        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        timeout.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

HALVANE_XVFB_TEST_MAIN(QApplication, TestAppDoorsOnScreen, QApplication::setQuitOnLastWindowClosed(false))

#include "tst_appdoorsonscreen.moc"
