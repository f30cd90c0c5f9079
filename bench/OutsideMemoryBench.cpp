// What the notch application gives back, measured from outside as a user's desktop runs it: the
// app as its own process on a private Xvfb (1920×1080) with openbox and xcompmgr, resident memory
// read from /proc/PID/smaps_rollup (RSS and PSS) by this process. The figures, each beside its
// goal:
// - resident after visiting every tab once (`halvane://open?tab=…` links), closed: < 90 MB;
// - growth over open/close cycles that visit every tab, from the first visit to the last of 30:
//   < 2 MB;
// - the screenshot editor opened on a 3840×2160 shot (a click on its tile in the Screenshots tab)
//   and closed again, 10 times: what it kept, < 1 MB per opening;
// - the same with a save each time (Ctrl+S, the save panel answered with Return), 10 times:
//   < 1 MB per opening with a save.
// With --bursts, instead: what bursts of work from outside leave behind, the closed notch never
// opened: 1,000 copies (xclip), 500 Later notes (`brask later add`), 300 pushes (`brask push`,
// each gone after 20 s) and 50 script widgets (`brask new`), RSS before, right after, and after
// a minute of settling (goal: back within 5 MB of before), then once more with the widgets
// removed (`brask rm`).
// With --smaps, where the resident memory lies (heap, other anonymous, files) at each figure.
// The machine's load is printed first and last.
// Run: [HALVANE_APP=other/build/src/halvane] dbus-run-session -- build/bench/bench_memory_outside [cycles, default 30]
//      [--smaps] [--bursts]

#include "Notch/NotchTab.h"
#include "OutsideProcess.h"
#include "PrivateDisplay.h"
#include "PrivateHome.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include "ScreenPixels.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Where the resident memory lies: the heap, other anonymous mappings (thread arenas, large
// pictures, stacks), and files (code and data of libraries, fonts, caches), the largest named.
void printSmaps(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QMap<QString, double> byName;
    QString current;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (!words.isEmpty() && words.first().contains('-') && !line.endsWith(" kB")) {
            const QString path = words.size() >= 6 ? QString::fromUtf8(words.mid(5).join(' ')) : QString();
            current = path.isEmpty() ? QStringLiteral("[anonymous]") : path;
            if (current.startsWith(u'/'))
                current = QFileInfo(current).fileName();
        } else if (line.startsWith("Rss:")) {
            byName[current] += words.value(1).toDouble() / 1024.0;
        }
    }
    QList<QPair<double, QString>> sorted;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        sorted << qMakePair(it.value(), it.key());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("      where:");
    for (qsizetype i = 0; i < std::min<qsizetype>(sorted.size(), 9); ++i)
        std::printf(" %s %.1f;", qPrintable(sorted[i].second), sorted[i].first);
    std::printf("\n");
}

// Windows come and go while the bench looks at them: a window that closed between listing it
// and asking for its name (BadWindow from XFetchName) is no error. Anything else is said on
// stderr, and the bench goes on, where Xlib's own handler would exit.
int reportXError(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow)
        return 0;
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d)\n", text, int(error->request_code));
    return 0;
}

void pointerTo(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

void click(Display* display, int x, int y)
{
    pointerTo(display, x, y);
    sleepMs(150);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    sleepMs(60);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

void key(Display* display, KeySym sym, KeySym modifier = NoSymbol)
{
    const KeyCode mod = modifier == NoSymbol ? 0 : XKeysymToKeycode(display, modifier);
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (mod)
        XTestFakeKeyEvent(display, mod, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (mod)
        XTestFakeKeyEvent(display, mod, False, CurrentTime);
    XFlush(display);
}

// The top-level window the window manager lists under `title`.
std::optional<Window> windowTitled(Display* display, const QString& title)
{
    const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 4096, False, XA_WINDOW, &type, &format, &count,
                           &after, &data)
            != Success
        || !data)
        return std::nullopt;
    std::optional<Window> found;
    const auto* windows = reinterpret_cast<const Window*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, windows[i], &name) && name) {
            if (QString::fromUtf8(name) == title)
                found = windows[i];
            XFree(name);
        }
    }
    XFree(data);
    return found;
}

bool waitForWindow(Display* display, const QString& title, bool present, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (windowTitled(display, title).has_value() != present) {
        if (clock.elapsed() > ms)
            return false;
        sleepMs(100);
    }
    return true;
}

// Asks the window manager to close the window, as its close button does.
void closeWindow(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // from a pager or the user
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

// The centre of the green shot's tile in the open Screenshots tab, polled until it shows.
std::optional<QPoint> greenTile(Display* display)
{
    const int x0 = 460, y0 = 0, w = 1000, h = 420;
    for (int tries = 0; tries < 50; ++tries) {
        XImage* image = XGetImage(display, DefaultRootWindow(display), x0, y0, w, h, AllPlanes, ZPixmap);
        if (image) {
            QRect box;
            for (int y = 0; y < h; y += 2)
                for (int x = 0; x < w; x += 2) {
                    const unsigned long p = XGetPixel(image, x, y);
                    const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
                    if (g > 120 && r < 80 && b < 100)
                        box = box.united(QRect(x, y, 1, 1));
                }
            XDestroyImage(image);
            if (box.width() > 20 && box.height() > 20)
                return box.center() + QPoint(x0, y0);
        }
        sleepMs(200);
    }
    return std::nullopt;
}

// A 3840×2160 screenshot, green so its tile can be found on screen, with rows and columns of
// detail so the PNG is as costly to read as a real one.
bool writeShot(const QString& path)
{
    QImage shot(3840, 2160, QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shot.scanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            row[x] = qRgb((x / 7 + y / 5) % 50, 140 + (x * 3 + y) % 100, (x ^ y) % 70);
    }
    return shot.save(path);
}

// The app measured: this build's, or another build's named by HALVANE_APP, for a figure before
// and after a change measured the same way.
QString appBinary() { return qEnvironmentVariable("HALVANE_APP", QStringLiteral(HALVANE_BINARY)); }

class App {
public:
    explicit App(Display* display)
        : m_display(display)
    {
    }
    bool start() { return startTool(m_process, appBinary()); }
    qint64 pid() const { return m_process.processId(); }
    void stopApp() { stop(m_process); }
    Memory mem() const { return memory(pid()); }

    // A link as a second launch hands it over: the running app's Open on the session bus.
    void link(const QString& url)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("io.halvane.Halvane"), QStringLiteral("/io/halvane/Halvane"),
                                                           QStringLiteral("io.halvane.Halvane"), QStringLiteral("Open"));
        call << url;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
        if (reply.type() != QDBusMessage::ErrorMessage)
            return;
        QProcess second; // no bus of our own: the second launch finds the app its way
        second.start(appBinary(), {url});
        if (!second.waitForFinished(30000))
            stop(second);
    }

    void openTab(const char* key, int settleMs)
    {
        link(QStringLiteral("halvane://open?tab=") + QLatin1String(key));
        sleepMs(settleMs);
        pointerTo(m_display, 960, 200);
    }

    // Every tab once, then the pointer leaves and the notch closes. What the figure taken next
    // adds when the notch is in fact still open: the figure is then of the open notch.
    const char* everyTab(int settleMs, int closedMs)
    {
        for (const NotchTab& tab : NotchTab::builtIns())
            openTab(tab.record()->key, settleMs);
        pointerTo(m_display, 200, 900);
        sleepMs(closedMs);
        return stillOpenNote(m_display);
    }

private:
    Display* m_display;
    QProcess m_process;
};

void print(const char* label, const Memory& m, bool smaps, qint64 pid)
{
    std::printf("%-34s RSS %6.1f MB, PSS %6.1f MB   load %s\n", label, m.rssMB, m.pssMB, qPrintable(load()));
    if (smaps)
        printSmaps(pid);
}

// `brask` words run as the app's own command, as a user's shell runs them; false when it fails.
bool brask(const QStringList& words)
{
    QProcess command;
    command.setStandardOutputFile(QProcess::nullDevice());
    command.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    command.start(appBinary(), QStringList{QStringLiteral("brask")} + words);
    if (!command.waitForFinished(30000)) {
        stop(command);
        return false;
    }
    return command.exitStatus() == QProcess::NormalExit && command.exitCode() == 0;
}

// A copy in another program: xclip takes the clipboard with `text` and serves it in the
// background until the next copy takes it.
bool copy(const QByteArray& text)
{
    QProcess xclip;
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!xclip.waitForStarted(5000))
        return false;
    xclip.write(text);
    xclip.closeWriteChannel();
    return xclip.waitForFinished(10000) && xclip.exitCode() == 0;
}

// The bursts, each counted as it goes; false at the first that fails.
bool bursts(const char* const prefix)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 1000; ++i) {
        if (!copy(QByteArray(prefix) + " copy " + QByteArray::number(i) + ": " + QByteArray(40 + i % 200, 'x'))) {
            std::printf("copy %d failed (is xclip installed?)\n", i);
            return false;
        }
        sleepMs(20);
    }
    std::printf("  1,000 copies in %.0f s\n", double(clock.restart()) / 1000);
    for (int i = 0; i < 500; ++i) {
        if (!brask({QStringLiteral("later"), QStringLiteral("add"),
                    QStringLiteral("%1 note %2: an idea to look at later, https://example.org/%2 #bench").arg(QLatin1String(prefix)).arg(i)})) {
            std::printf("`brask later add` %d failed\n", i);
            return false;
        }
    }
    std::printf("  500 Later notes in %.0f s\n", double(clock.restart()) / 1000);
    for (int i = 0; i < 300; ++i) {
        if (!brask({QStringLiteral("push"), QStringLiteral("--id"), QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(i % 30),
                    QStringLiteral("--text"), QStringLiteral("build %1 finished").arg(i), QStringLiteral("--ttl"),
                    QStringLiteral("20s")})) {
            std::printf("`brask push` %d failed\n", i);
            return false;
        }
    }
    std::printf("  300 pushes in %.0f s\n", double(clock.restart()) / 1000);
    for (int i = 0; i < 50; ++i) {
        if (!brask({QStringLiteral("new"), QStringLiteral("%1-widget-%2").arg(QLatin1String(prefix)).arg(i), QStringLiteral("--refresh"),
                    QStringLiteral("1m")})) {
            std::printf("`brask new` %d failed\n", i);
            return false;
        }
    }
    std::printf("  50 widgets in %.0f s\n", double(clock.restart()) / 1000);
    return true;
}

// The widgets the bursts made, moved to the Trash.
bool removeWidgets(const char* const prefix)
{
    for (int i = 0; i < 50; ++i)
        if (!brask({QStringLiteral("rm"), QStringLiteral("%1-widget-%2").arg(QLatin1String(prefix)).arg(i)}))
            return false;
    return true;
}

// What bursts of work from outside leave in the app, the notch closed throughout.
int measureBursts(App& app, bool smaps)
{
    const Memory before = app.mem();
    print("before the bursts:", before, smaps, app.pid());
    if (!bursts("bench"))
        return 1;
    print("right after the bursts:", app.mem(), smaps, app.pid());
    sleepMs(60000);
    const Memory settled = app.mem();
    const double kept = settled.rssMB - before.rssMB;
    std::printf("after a minute of settling:        RSS %6.1f MB, %+.1f MB over before (goal within 5 MB) %s, PSS %+.1f MB   "
                "load %s\n",
                settled.rssMB, kept, verdict(kept < 5), settled.pssMB - before.pssMB, qPrintable(load()));
    if (smaps)
        printSmaps(app.pid());
    if (!removeWidgets("bench")) {
        std::printf("`brask rm` failed\n");
        return 1;
    }
    sleepMs(20000);
    const Memory removed = app.mem();
    std::printf("the widgets removed, 20 s later:   RSS %6.1f MB, %+.1f MB over before, PSS %+.1f MB   load %s\n", removed.rssMB,
                removed.rssMB - before.rssMB, removed.pssMB - before.pssMB, qPrintable(load()));
    if (smaps)
        printSmaps(app.pid());
    return 0;
}

} // namespace

constexpr char usage[] = "Usage: bench_memory_outside [cycles] [--smaps] [--bursts]\n"
                         "The app's resident memory, measured from outside on a private Xvfb with openbox and xcompmgr:\n"
                         "after every tab, its growth over open/close cycles, and what the screenshot editor keeps.\n"
                         "  cycles   open/close cycles over every tab (at least 6, default 30)\n"
                         "  --smaps  where the resident memory lies at each figure\n"
                         "  --bursts instead: what 1,000 copies, 500 Later notes, 300 pushes and 50 widgets leave behind\n"
                         "Run it under dbus-run-session, so links reach the app over its own session bus.\n";

int main(int argc, char** argv)
{
    if (Started::askedForHelp(argc, argv, usage))
        return 0;
    int cycles = 30;
    bool smaps = false;
    bool burstsOnly = false;
    for (int i = 1; i < argc; ++i) {
        bool number = false;
        if (qstrcmp(argv[i], "--smaps") == 0) {
            smaps = true;
        } else if (qstrcmp(argv[i], "--bursts") == 0) {
            burstsOnly = true;
        } else if (const int given = QByteArray(argv[i]).toInt(&number); number) {
            cycles = std::max(6, given);
        } else {
            std::fprintf(stderr, "bench_memory_outside: unknown argument %s\n%s", argv[i], usage);
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Started::endWithTheBench();

    QTemporaryDir home;
    useWholePrivateHome(home);
    qunsetenv("XDG_PICTURES_DIR");
    if (!writeSettings(home, R"({"onboarded": true, "screenshotsEnabled": true})"))
        return 1;
    const QString shots = home.filePath(QStringLiteral("Pictures/Screenshots"));
    QDir().mkpath(shots);
    const QString shot = shots + QStringLiteral("/Screenshot bench.png");
    const QString saved = shots + QStringLiteral("/Screenshot bench (edited).png");
    if (!writeShot(shot))
        return 1;

    Xvfb xvfb;
    if (!usePrivateDisplay(xvfb))
        return 1;
    Started::add(xvfb.pid());
    QCoreApplication core(argc, argv);
    if (!QDBusConnection::sessionBus().isConnected())
        std::fprintf(stderr, "no session bus: links go through a second launch (run under dbus-run-session)\n");
    QProcess wm, compositor;
    if (!startDesktop(wm, compositor))
        return 1;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    XSetErrorHandler(reportXError);
    std::printf("load at start: %s\n", qPrintable(load()));
    pointerTo(display, 200, 900);

    App app(display);
    if (!app.start())
        return 1;
    std::printf("app settling for 10 s…\n");
    sleepMs(10000);
    print("never opened:", app.mem(), smaps, app.pid());
    std::printf("inotify instances:                  %d (goal 1) %s\n", inotifyInstances(app.pid()),
                verdict(inotifyInstances(app.pid()) <= 1));
    if (burstsOnly) {
        const int result = measureBursts(app, smaps);
        std::printf("load at end: %s\n", qPrintable(load()));
        app.stopApp();
        XCloseDisplay(display);
        stop(compositor);
        stop(wm);
        return result;
    }

    // Resident after visiting every tab, then the growth over the cycles.
    const char* open = app.everyTab(1500, 3000);
    const Memory first = app.mem();
    std::printf("after every tab, closed:           RSS %6.1f MB (goal < 75 MB) %s, PSS %6.1f MB   load %s%s\n", first.rssMB,
                verdict(first.rssMB < 75), first.pssMB, qPrintable(load()), open);
    if (smaps)
        printSmaps(app.pid());
    QElapsedTimer cyclesClock;
    cyclesClock.start();
    for (int cycle = 2; cycle <= cycles; ++cycle) {
        const bool measured = cycle == 5 || cycle % 10 == 0 || cycle == cycles;
        const char* stillOpen = app.everyTab(400, measured ? 3000 : 1500);
        if (!measured)
            continue;
        const Memory m = app.mem();
        std::printf("  cycle %2d, closed:                RSS %6.1f MB, PSS %6.1f MB%s\n", cycle, m.rssMB, m.pssMB, stillOpen);
    }
    const Memory last = app.mem();
    const double growth = last.rssMB - first.rssMB;
    std::printf("growth, first visit to cycle %d:   RSS %+6.1f MB (goal < 2 MB) %s, PSS %+6.1f MB (%.0f s of cycles)\n",
                cycles, growth, verdict(growth < 2), last.pssMB - first.pssMB, double(cyclesClock.elapsed()) / 1000);
    if (smaps)
        printSmaps(app.pid());

    // The editor on the 3840×2160 shot, opened by a click on its tile and closed by the window
    // manager, as a user does it.
    const auto openEditor = [&]() -> bool {
        app.openTab("screenshots", 1500);
        const std::optional<QPoint> tile = greenTile(display);
        if (!tile) {
            std::printf("the shot's tile didn't show in the Screenshots tab\n");
            return false;
        }
        click(display, tile->x(), tile->y());
        pointerTo(display, 200, 900);
        if (!waitForWindow(display, QStringLiteral("Screenshot bench"), true)) {
            std::printf("the editor didn't open\n");
            return false;
        }
        sleepMs(4000);
        return true;
    };
    const auto closeEditor = [&]() -> bool {
        const std::optional<Window> editor = windowTitled(display, QStringLiteral("Screenshot bench"));
        if (!editor)
            return false;
        closeWindow(display, *editor);
        const bool closed = waitForWindow(display, QStringLiteral("Screenshot bench"), false);
        sleepMs(3000);
        return closed;
    };
    // Once for the Screenshots tab's own first showing, so the figure holds only the editor.
    app.openTab("screenshots", 1500);
    pointerTo(display, 200, 900);
    sleepMs(3000);
    const Memory before = app.mem();
    print("before the editor, closed:", before, smaps, app.pid());
    // What the closed editor kept over `from` after `count` openings, per opening.
    const auto printKept = [&](const char* label, const Memory& from, int count) {
        const Memory after = app.mem();
        const double each = (after.rssMB - from.rssMB) / count;
        std::printf("%sRSS %+6.2f MB each (goal < 1 MB) %s, PSS %+6.2f MB each\n", label, each, verdict(each < 1),
                    (after.pssMB - from.pssMB) / count);
        if (smaps)
            printSmaps(app.pid());
        return after;
    };
    constexpr int openings = 10;
    for (int i = 0; i < openings; ++i) {
        if (!openEditor())
            return 1;
        if (i == 0)
            print("editor open on 3840×2160:", app.mem(), smaps, app.pid());
        if (!closeEditor())
            return 1;
        if (i == 0)
            print("editor opened and closed once:", app.mem(), smaps, app.pid());
    }
    const Memory opened = printKept("editor opened and closed, 10 times: ", before, openings);

    // A save: Ctrl+S, the panel's proposed name taken with Return (no file of that name is
    // there, so no question follows).
    const auto save = [&]() -> bool {
        QFile::remove(saved);
        key(display, XK_s, XK_Control_L);
        if (!waitForWindow(display, QStringLiteral("Save"), true)) {
            std::printf("the save panel didn't open\n");
            return false;
        }
        sleepMs(1500);
        key(display, XK_Return);
        QElapsedTimer saving;
        saving.start();
        while (!(QFileInfo(saved).size() > 0) && saving.elapsed() < 30000)
            sleepMs(100);
        if (!(QFileInfo(saved).size() > 0)) {
            std::printf("the save wrote nothing\n");
            return false;
        }
        // The saved copy goes again, so every opening starts from the same folder: one shot,
        // one tile to click (a second green tile would move the point the bench clicks).
        sleepMs(1500);
        QFile::remove(saved);
        sleepMs(1500);
        return true;
    };
    for (int i = 0; i < openings; ++i) {
        if (!openEditor() || !save())
            return 1;
        if (i == 0)
            print("after a save, editor open:", app.mem(), smaps, app.pid());
        if (!closeEditor())
            return 1;
    }
    printKept("with a save each time, 10 times:   ", opened, openings);
    std::printf("load at end: %s\n", qPrintable(load()));

    app.stopApp();
    XCloseDisplay(display);
    stop(compositor);
    stop(wm);
    return 0;
}
