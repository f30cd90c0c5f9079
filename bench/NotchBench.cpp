// The notch application's always-on footprint on a private Xvfb (1920×1080), each figure beside
// its goal:
// 1. Pointer-enter to the open panel's first frame: the composition root runs in this process
//    with the scene graph the app would choose; xdotool moves the pointer onto the notch and the
//    time to the first frame drawn after the notch opened is taken, 15 times, each after the
//    closed panel's content was released. It includes the hover delay (0.15 s by default) and
//    the pointer's path to the app, as a user would feel it.
// 2. The real executable, its CPU time and resident memory read from /proc: idle with the notch
//    never opened; resident memory after one open and close; with an agent working (the spinner
//    of the live activity in the closed notch); and open on the Agents tab with that working row
//    (its shimmer), the pointer resting in the panel.
// Run: build/bench/bench_notch [seconds per CPU figure, default 30]

#include "App/AppDelegate.h"
#include "App/SceneGraphChoice.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchWindowController.h"
#include "Support/Defaults.h"
#include "Support/Settings/NotchSettings.h"
#include "Support/Settings/OnboardingSettings.h"
#include "Support/Paths.h"
#include "PrivateDisplay.h"
#include "ProcessMaps.h"
#include "PrivateHome.h"

#include <QApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <QDir>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {

struct ProcessTimes {
    double cpuSeconds = 0; // user + system of the process itself
    double rssMB = 0;
};

ProcessTimes sample(qint64 pid)
{
    ProcessTimes t;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // Fields after the command name, which is in parentheses and may hold spaces.
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        const double tick = double(sysconf(_SC_CLK_TCK));
        t.cpuSeconds = (f.value(11).toDouble() + f.value(12).toDouble()) / tick; // utime, stime
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                t.rssMB = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return t;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU time of each thread of `pid` by name (threads of one name summed), in seconds.
QMap<QString, double> threadTimes(qint64 pid)
{
    QMap<QString, double> out;
    const double tick = double(sysconf(_SC_CLK_TCK));
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + QLatin1Char('/') + tid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QString name = QString::fromUtf8(line.mid(line.indexOf('(') + 1, line.lastIndexOf(')') - line.indexOf('(') - 1));
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        out[name] += (f.value(11).toDouble() + f.value(12).toDouble()) / tick;
    }
    return out;
}

// The share of one core the app used over `seconds`, with the threads that used the most.
double cpuOver(qint64 pid, int seconds, QString* busiest)
{
    const ProcessTimes start = sample(pid);
    const QMap<QString, double> threadsBefore = threadTimes(pid);
    QElapsedTimer clock;
    clock.start();
    wait(seconds * 1000);
    const double wall = double(clock.elapsed()) / 1000.0;
    const ProcessTimes end = sample(pid);
    QList<QPair<double, QString>> used;
    const QMap<QString, double> threadsAfter = threadTimes(pid);
    for (auto it = threadsAfter.begin(); it != threadsAfter.end(); ++it)
        if (const double share = (it.value() - threadsBefore.value(it.key())) / wall * 100.0; share > 0)
            used.append({share, it.key()});
    std::sort(used.begin(), used.end(), std::greater<>());
    QStringList parts;
    for (const auto& [share, name] : used.mid(0, 3))
        parts << QStringLiteral("%1 %2 %").arg(name).arg(share, 0, 'f', 2);
    *busiest = parts.join(QStringLiteral(", "));
    return (end.cpuSeconds - start.cpuSeconds) / wall * 100.0;
}

const char* verdict(bool ok) { return ok ? "ok" : "OVER"; }

// Whether the screen at `at` is drawn by the notch (dark) rather than the white root window.
bool dark(QPoint at) { return qGray(QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0)) < 60; }

bool mapsGlDriver(qint64 pid)
{
    return mapsOf(pid).contains("libLLVM");
}

// Runs the installed hook script as an agent would at the start of a prompt.
bool agentStartsWorking()
{
    QProcess hook;
    hook.start(Paths::hook(), {QStringLiteral("claude")});
    hook.write(R"({"session_id":"bench","hook_event_name":"UserPromptSubmit","cwd":"/work/project","prompt":"go"})");
    hook.closeWriteChannel();
    return hook.waitForFinished(10000) && hook.exitCode() == 0;
}

int application(int seconds)
{
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.start(QStringLiteral(HALVANE_BINARY), {});
    if (!app.waitForStarted(5000)) {
        std::fprintf(stderr, "couldn't start %s\n", HALVANE_BINARY);
        return 1;
    }
    const qint64 pid = app.processId();
    const QPoint away(200, 900), hot(960, 8), inPanel(960, 200), wing(960 - 150, 8);
    movePointerTo(away.x(), away.y());
    std::printf("application: settling for 10 s, then %d s per CPU figure…\n", seconds);
    std::fflush(stdout);
    wait(10000);
    QString busiest;
    const double idleCpu = cpuOver(pid, seconds, &busiest);
    const double neverOpened = sample(pid).rssMB;
    std::printf("GL driver in the app:           %s\n", mapsGlDriver(pid) ? "mapped (OpenGL scene graph)" : "not mapped (software scene graph)");
    std::printf("idle CPU, notch closed:         %5.2f %% of one core   (goal < 0.5 %%)   %s   [%s]\n", idleCpu,
                verdict(idleCpu < 0.5), qPrintable(busiest));
    std::printf("resident, never opened:         %5.1f MB              (goal < 75 MB)    %s\n", neverOpened,
                verdict(neverOpened < 75));

    movePointerTo(hot.x(), hot.y());
    wait(2000);
    const bool opened = dark(inPanel);
    movePointerTo(away.x(), away.y());
    wait(3000);
    const double afterOpen = sample(pid).rssMB;
    std::printf("resident, one open and close:   %5.1f MB              (goal < 90 MB)    %s%s\n", afterOpen,
                verdict(afterOpen < 90), opened && !dark(inPanel) ? "" : "   (the notch didn't open and close as planned)");

    const bool working = agentStartsWorking();
    wait(3000);
    const bool spinning = working && dark(wing);
    const double spinnerCpu = cpuOver(pid, seconds, &busiest);
    std::printf("CPU, spinner in the closed notch: %5.2f %% of one core (goal < 2 %%)     %s   [%s]%s\n", spinnerCpu,
                verdict(spinnerCpu < 2), qPrintable(busiest), spinning ? "" : "   (no live activity showed)");

    movePointerTo(hot.x(), hot.y());
    wait(1000);
    movePointerTo(inPanel.x(), inPanel.y());
    wait(2000);
    const bool open = dark(inPanel);
    const double shimmerCpu = cpuOver(pid, seconds, &busiest);
    std::printf("CPU, Agents tab, working row:   %5.2f %% of one core   (goal < 5 %%)     %s   [%s]%s\n", shimmerCpu,
                verdict(shimmerCpu < 5), qPrintable(busiest), open && dark(inPanel) ? "" : "   (the notch wasn't open)");
    movePointerTo(away.x(), away.y());

    app.terminate();
    app.waitForFinished(5000);
    return 0;
}

QWindow* notchWindow()
{
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->objectName() == QLatin1String("notch"))
            return w;
    return nullptr;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

int pointerToFrame()
{
    AppDelegate app;
    app.launch();
    auto* window = qobject_cast<QQuickWindow*>(notchWindow());
    if (!app.notch() || !window) {
        std::fprintf(stderr, "the notch didn't start\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> openedAt{-1}, frameAt{-1};
    QObject::connect(&app.store<NotchModel>(), &NotchModel::modeChanged, [&] {
        if (app.store<NotchModel>().expanded())
            openedAt = clock.nsecsElapsed();
    });
    // The first frame drawn once the notch is open (the software scene graph draws on this thread).
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&] {
            if (openedAt >= 0 && frameAt < 0)
                frameAt = clock.nsecsElapsed();
        },
        Qt::DirectConnection);

    const QPoint hot = app.notch()->hotRect().center().toPoint();
    Display* display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    QList<double> total, afterOpen;
    for (int i = 0; i < 15; ++i) {
        movePointerTo(200, 900);
        for (int waited = 0; app.store<NotchModel>().expanded() && waited < 5000; waited += 50)
            wait(50);
        // The closed panel's content is released before the next opening.
        wait(NotchWindowController::kReleaseDelayMs + 300);
        openedAt = -1;
        frameAt = -1;
        // The pointer warps next to the notch, then enters it by a device move sent from here,
        // so the clock holds no tool's start-up.
        xdotool({QStringLiteral("mousemove"), QString::number(hot.x() - 1), QString::number(hot.y() + 40)});
        wait(300);
        const qint64 start = clock.nsecsElapsed();
        XTestFakeRelativeMotionEvent(display, 1, -40, CurrentTime);
        XFlush(display);
        QElapsedTimer limit;
        limit.start();
        while (frameAt < 0 && limit.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (frameAt < 0) {
            std::fprintf(stderr, "no open frame within 5 s\n");
            return 1;
        }
        total << double(frameAt - start) / 1e6;
        afterOpen << double(frameAt - openedAt) / 1e6;
    }
    std::printf("pointer-enter to first open frame: median %.0f ms (min %.0f, max %.0f) over %lld runs   "
                "(goal < 250 ms)   %s\n  hover delay %.0f ms included; from the open decision to the frame: median %.1f ms; "
                "%s scene graph\n",
                median(total), *std::min_element(total.begin(), total.end()), *std::max_element(total.begin(), total.end()),
                qlonglong(total.size()), verdict(median(total) < 250),
                Defaults::shared().get(Settings::hoverDelay) * 1000, median(afterOpen),
                window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software ? "software" : "OpenGL");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useWholePrivateHome(home);
    Xvfb xvfb;
    if (!usePrivateDisplay(xvfb))
        return 1;
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    // The same choice as the application's, on the same display.
    SceneGraphChoice::applyBeforeApplication();
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Defaults::shared().set(Settings::onboarded, true);
    if (int failed = pointerToFrame())
        return failed;
    return application(seconds);
}
