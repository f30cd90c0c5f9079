// Two figures of the notch application on a private Xvfb (1920×1080):
// 1. Idle cost: the real executable runs with the notch closed and the pointer away; its CPU
//    time and resident memory are read from /proc over 60 s (targets: under 1 % of one core,
//    under 150 MB).
// 2. Pointer-enter to the open panel's first frame: the composition root runs in this process;
//    xdotool moves the pointer onto the notch and the time to the first frame drawn after the
//    notch opened is taken, 15 times. It includes the hover delay (0.15 s by default) and the
//    pointer poll, as a user would feel it.

#include "App/AppDelegate.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchWindowController.h"
#include "Support/Defaults.h"
#include "Xvfb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>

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

int idle(int seconds)
{
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.start(QStringLiteral(HALVANE_BINARY), {});
    if (!app.waitForStarted(5000)) {
        std::fprintf(stderr, "couldn't start %s\n", HALVANE_BINARY);
        return 1;
    }
    movePointerTo(200, 900);
    std::printf("idle: letting the app settle for 10 s, then measuring %d s…\n", seconds);
    std::fflush(stdout);
    wait(10000);
    const ProcessTimes start = sample(app.processId());
    double peakRss = start.rssMB;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        wait(1000);
        peakRss = std::max(peakRss, sample(app.processId()).rssMB);
    }
    const ProcessTimes end = sample(app.processId());
    const double wall = double(clock.elapsed()) / 1000.0;
    const double cpu = (end.cpuSeconds - start.cpuSeconds) / wall * 100.0;
    app.terminate();
    app.waitForFinished(5000);
    std::printf("idle CPU:      %.2f %% of one core over %.0f s   (target < 1 %%)   %s\n", cpu, wall,
        cpu < 1.0 ? "ok" : "OVER");
    std::printf("resident:      %.1f MB at the end, %.1f MB at most   (target < 150 MB)   %s\n", end.rssMB, peakRss,
        peakRss < 150.0 ? "ok" : "OVER");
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
    std::atomic<qint64> openedAt { -1 }, frameAt { -1 };
    QObject::connect(&app.model(), &NotchModel::modeChanged, [&] {
        if (app.model().expanded())
            openedAt = clock.nsecsElapsed();
    });
    // The first frame drawn once the notch is open (the software scene graph draws on this thread).
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (openedAt >= 0 && frameAt < 0)
            frameAt = clock.nsecsElapsed();
    }, Qt::DirectConnection);

    const QPoint hot = app.notch()->hotRect().center().toPoint();
    QList<double> total, afterOpen;
    for (int i = 0; i < 15; ++i) {
        movePointerTo(200, 900);
        for (int waited = 0; app.model().expanded() && waited < 5000; waited += 50)
            wait(50);
        wait(600);
        openedAt = -1;
        frameAt = -1;
        const qint64 start = clock.nsecsElapsed();
        movePointerTo(hot.x(), hot.y());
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
    std::printf("pointer-enter to first open frame: median %.0f ms (min %.0f, max %.0f) over %lld runs; "
                "hover delay %.0f ms included; from the open decision to the frame: median %.1f ms\n",
        median(total), *std::min_element(total.begin(), total.end()), *std::max_element(total.begin(), total.end()),
        qlonglong(total.size()), Defaults::shared().number(QStringLiteral("hoverDelay"), 0.15) * 1000,
        median(afterOpen));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        qunsetenv(name);
    Xvfb xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "couldn't start Xvfb\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Defaults::shared().setValue(QStringLiteral("onboarded"), true);
    if (int failed = pointerToFrame())
        return failed;
    return idle(seconds);
}
