// The notch application's always-on cost as a user's desktop sees it: the app runs as its own
// process on a private Xvfb (1920×1080) with openbox and xcompmgr, and everything is read from
// outside: CPU from /proc/PID/stat (the app's own utime+stime, and cutime+cstime of the widget
// scripts it ran and waited for), memory from smaps_rollup (RSS and PSS), and the pointer's move
// to the first changed frame by an XTest move, then polling the screen over X. Each figure is
// printed beside its goal and a floor measured in the same run: a bare one-Rectangle Qt Quick
// window with the same scene graph choice. The figures: idle with the notch closed, resident never
// opened and after one open and close, open and idle on the static Later and Today tabs (the
// pointer resting in the panel), and resident after visiting every tab, closed again. The
// machine's load is printed first and last.
// With --busy, the always-on cost instead: the inotify instances the app holds (of the user's 128),
// the closed notch's idle CPU as it is and with 1,000 more idle processes of this user running
// beside the app, as a developer's busy desktop has them (a cost that follows the number of
// processes shows as the difference), and its CPU and RSS while one Claude Code session works
// (a Bash step every 4 s, in its log and through the hook's events).
// Run: [HALVANE_APP=other/build/src/halvane] build/bench/bench_notch_outside [--busy] [seconds per CPU figure, default 30]

#include "App/SceneGraphChoice.h"
#include "Notch/NotchTab.h"
#include "OutsideProcess.h"
#include "PrivateDisplay.h"
#include "PrivateHome.h"
#include "ProcessCpu.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include "ScreenPixels.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Cpu {
    double own = 0; // % of one core
    double children = 0;
};

Cpu cpuOver(qint64 pid, int seconds)
{
    const ProcessCpu start = processCpu(pid);
    QElapsedTimer clock;
    clock.start();
    sleepMs(seconds * 1000);
    const double wall = double(clock.elapsed()) / 1000.0;
    const ProcessCpu end = processCpu(pid);
    return {(end.own - start.own) / wall * 100.0, (end.children - start.children) / wall * 100.0};
}

// Idle processes of this user, each a `sleep` that ends with this bench however it ends.
class IdleProcesses {
public:
    explicit IdleProcesses(int count)
    {
        const QByteArray sleep = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("sleep")));
        for (int i = 0; i < count && !sleep.isEmpty(); ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                ::execl(sleep.constData(), "sleep", "3600", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            if (pid > 0)
                m_pids.append(pid);
        }
    }
    ~IdleProcesses()
    {
        for (const pid_t pid : std::as_const(m_pids))
            ::kill(pid, SIGKILL);
        for (const pid_t pid : std::as_const(m_pids))
            ::waitpid(pid, nullptr, 0);
    }
    IdleProcesses(const IdleProcesses&) = delete;
    IdleProcesses& operator=(const IdleProcesses&) = delete;
    qsizetype size() const { return m_pids.size(); }

private:
    QList<pid_t> m_pids;
};

// How many processes the machine runs.
int processCount()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(dir))
            count += entry->d_name[0] >= '1' && entry->d_name[0] <= '9';
        ::closedir(dir);
    }
    return count;
}

// The closed notch's idle CPU with and without 1,000 more idle processes beside the app.
void busyDesktop(qint64 pid, int seconds)
{
    const int quiet = processCount();
    const Cpu without = cpuOver(pid, seconds);
    std::printf("idle, closed, %4d processes:               own %5.2f %% (goal < 0.05 %%) %s   load %s\n", quiet,
                without.own, verdict(without.own < 0.05), qPrintable(load()));
    IdleProcesses idle(1000);
    // The app's scans read each new process whole for its first seconds, then pass it over.
    sleepMs(15000);
    const int busy = processCount();
    const Cpu with = cpuOver(pid, seconds);
    std::printf("idle, closed, %4d processes (%lld idle):    own %5.2f %% (goal < 0.05 %%) %s   load %s\n", busy,
                static_cast<long long>(idle.size()), with.own, verdict(with.own < 0.05), qPrintable(load()));
    // What follows the number of processes: the scan's share, which the goal leaves no room for.
    std::printf("  of which the %lld idle processes:           %+5.2f %% (goal about 0)\n", static_cast<long long>(idle.size()),
                with.own - without.own);
}

// One Claude Code session at work, as the app sees it: a Bash step every 4 s, each a tool use in
// the session's log (the assistant's turn with its usage, then the tool's result) and the hook's
// PreToolUse and PostToolUse events dropped in the app's spool the way the hook drops them.
class ClaudeSession {
public:
    explicit ClaudeSession(const QString& home)
        : m_log(home + QStringLiteral("/.claude/projects/-bench/0b5e55a0-bench.jsonl"))
        , m_spool(home + QStringLiteral("/.halvane/events"))
    {
        QDir().mkpath(QFileInfo(m_log).absolutePath());
    }

    void step()
    {
        ++m_step;
        const QByteArray at = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
        const QByteArray n = QByteArray::number(m_step);
        QFile log(m_log);
        if (log.open(QIODevice::Append)) {
            log.write(R"({"type":"assistant","timestamp":")" + at + R"(","sessionId":"0b5e55a0-bench","cwd":"/tmp",)"
                                                                    R"("requestId":"req_)"
                      + n + R"(","message":{"id":"msg_)" + n
                      + R"(","role":"assistant","model":"claude-sonnet-4-5","content":[{"type":"tool_use","id":"tu_)" + n
                      + R"(","name":"Bash","input":{"command":"make test"}}],"usage":{"input_tokens":12,)"
                        R"("cache_read_input_tokens":40000,"cache_creation_input_tokens":900,"output_tokens":80}}})"
                        "\n");
            log.write(R"({"type":"user","timestamp":")" + at + R"(","sessionId":"0b5e55a0-bench","message":{"role":"user",)"
                                                               R"("content":[{"type":"tool_result","tool_use_id":"tu_)"
                      + n + R"(","content":"ok"}]}})"
                            "\n");
        }
        for (const char* event : {"PreToolUse", "PostToolUse"})
            drop(QByteArray(R"({"agent":"claude","payload":{"session_id":"0b5e55a0-bench","hook_event_name":")") + event
                 + R"(","tool_name":"Bash","tool_input":{"command":"make test"},"cwd":"/tmp"}})"
                   "\n");
    }

private:
    void drop(const QByteArray& event)
    {
        if (!QDir(m_spool).exists())
            return; // the app makes it; a step before then is only in the log
        const QString name = QStringLiteral("%1%2-%3").arg(QDateTime::currentSecsSinceEpoch()).arg(++m_dropped, 6, 10, QLatin1Char('0')).arg(4242);
        const QString temp = m_spool + QStringLiteral("/.") + name + QStringLiteral(".tmp");
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly) || file.write(event) < 0)
            return;
        file.close();
        QFile::rename(temp, m_spool + QLatin1Char('/') + name + QStringLiteral(".json"));
    }

    QString m_log;
    QString m_spool;
    int m_step = 0;
    int m_dropped = 0;
};

// The app's CPU while one session works, over `seconds` (a step every 4 s), and what it holds.
void workingSession(qint64 pid, const QString& home, int seconds)
{
    ClaudeSession session(home);
    session.step();
    sleepMs(4000); // the first step starts the session; its reading is no part of the steady cost
    const double start = processCpu(pid).own;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds) * 1000) {
        session.step();
        sleepMs(4000);
    }
    const double cpu = (processCpu(pid).own - start) / (double(clock.elapsed()) / 1000.0) * 100.0;
    const Memory m = memory(pid);
    std::printf("one Claude session working (Bash every 4 s): own %5.2f %% (goal < 1 %%) %s, RSS %5.1f MB   load %s\n",
                cpu, verdict(cpu < 1), m.rssMB, qPrintable(load()));
}

void pointerTo(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

// The app measured: this build's, or another build's named by HALVANE_APP, for a figure before
// and after a change measured the same way in one run.
QString appBinary() { return qEnvironmentVariable("HALVANE_APP", QStringLiteral(HALVANE_BINARY)); }

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// The floor: a bare one-Rectangle Qt Quick window, the same scene graph choice as the app's.
int floorWindow(int argc, char** argv)
{
    SceneGraphChoice::applyBeforeApplication();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { visible: true; width: 400; height: 200; color: \"black\"\n"
                    "  Rectangle { anchors.centerIn: parent; width: 100; height: 50; color: \"gray\" } }");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--floor") == 0)
        return floorWindow(argc, argv);
    int seconds = 30;
    bool busy = false;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--busy") == 0)
            busy = true;
        else
            seconds = std::max(1, atoi(argv[i]));
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Started::endWithTheBench();

    QTemporaryDir home;
    useWholePrivateHome(home);
    if (!writeSettings(home, R"({"onboarded": true})"))
        return 1;
    Xvfb xvfb;
    if (!usePrivateDisplay(xvfb))
        return 1;
    Started::add(xvfb.pid());
    QCoreApplication core(argc, argv);
    QProcess wm, compositor;
    if (!startDesktop(wm, compositor))
        return 1;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    std::printf("load at start: %s\n", qPrintable(load()));
    // The closed notch is at most 32 px tall: 44 px down is the first row the opening darkens.
    const int away[2] = {200, 900}, hot[2] = {960, 8}, below[2] = {960, 44}, inPanel[2] = {960, 200};
    pointerTo(display, away[0], away[1]);
    sleepMs(1500);

    if (busy) {
        QProcess app;
        if (!startTool(app, appBinary()))
            return 1;
        std::printf("app settling for 10 s, then %d s per CPU figure…\n", seconds);
        sleepMs(10000);
        // Another instance of the app on this machine takes the start over, and this one ends:
        // its figures would read as nothing spent.
        if (app.state() != QProcess::Running) {
            std::fprintf(stderr, "the app ended before it was measured (another instance running?)\n");
            return 1;
        }
        const int instances = inotifyInstances(app.processId());
        std::printf("inotify instances:                          %d (goal 1) %s\n", instances, verdict(instances == 1));
        busyDesktop(app.processId(), seconds);
        workingSession(app.processId(), home.path(), std::max(seconds, 40));
        std::printf("load at end: %s\n", qPrintable(load()));
        stop(app);
        XCloseDisplay(display);
        stop(compositor);
        stop(wm);
        return 0;
    }

    // The floor, alone on the display.
    QProcess floor;
    if (!startTool(floor, QCoreApplication::applicationFilePath(), {QStringLiteral("--floor")}))
        return 1;
    sleepMs(5000);
    const Cpu floorCpu = cpuOver(floor.processId(), std::min(seconds, 10));
    const Memory floorMem = memory(floor.processId());
    stop(floor);
    std::printf("floor (bare one-Rectangle window): CPU %.2f %%, RSS %.1f MB, PSS %.1f MB\n", floorCpu.own,
                floorMem.rssMB, floorMem.pssMB);

    QProcess app;
    if (!startTool(app, appBinary()))
        return 1;
    const qint64 pid = app.processId();
    std::printf("app settling for 10 s, then %d s per CPU figure…\n", seconds);
    std::fflush(stdout);
    sleepMs(10000);

    const Cpu idle = cpuOver(pid, seconds);
    const Memory never = memory(pid);
    std::printf("idle, notch closed:        own %5.2f %% (goal < 0.5 %%) %s; its scripts %5.2f %% beside it\n", idle.own,
                verdict(idle.own < 0.5), idle.children);
    std::printf("never opened:              RSS %5.1f MB, PSS %5.1f MB   (floor RSS %.1f)\n", never.rssMB, never.pssMB,
                floorMem.rssMB);

    // Pointer to the panel visibly changing: XTest moves onto the notch, then the screen just
    // below the closed notch is polled until it turns dark (the first frame of the opening), and
    // further down until the panel has grown to 200 px (most of its opening animation).
    QList<double> toFrame, toGrown;
    for (int i = 0; i < 10; ++i) {
        pointerTo(display, away[0], away[1]);
        for (int waited = 0; darkAt(display, below[0], below[1]) && waited < 5000; waited += 20)
            sleepMs(20);
        sleepMs(1500);
        QElapsedTimer clock;
        clock.start();
        pointerTo(display, hot[0], hot[1]);
        while (!darkAt(display, below[0], below[1]) && clock.elapsed() < 5000)
            sleepMs(1);
        toFrame << double(clock.nsecsElapsed()) / 1e6;
        while (!darkAt(display, inPanel[0], inPanel[1]) && clock.elapsed() < 5000)
            sleepMs(1);
        toGrown << double(clock.nsecsElapsed()) / 1e6;
    }
    std::printf("pointer to changed frame:  median %.0f ms (min %.0f, max %.0f) (goal < 250 ms) %s\n", median(toFrame),
                *std::min_element(toFrame.begin(), toFrame.end()), *std::max_element(toFrame.begin(), toFrame.end()),
                verdict(median(toFrame) < 250));
    std::printf("pointer to panel 200 px:   median %.0f ms (min %.0f, max %.0f) (the opening animation beside it)\n",
                median(toGrown), *std::min_element(toGrown.begin(), toGrown.end()),
                *std::max_element(toGrown.begin(), toGrown.end()));

    pointerTo(display, away[0], away[1]);
    sleepMs(3000);
    const Memory once = memory(pid);
    std::printf("after open and close:      RSS %5.1f MB (goal < 90 MB) %s, PSS %5.1f MB\n", once.rssMB,
                verdict(once.rssMB < 90), once.pssMB);

    // Open static tabs, the pointer resting in the panel.
    const auto openTab = [&](const char* key) {
        QProcess link;
        link.start(appBinary(), {QStringLiteral("halvane://open?tab=") + QLatin1String(key)});
        // The second launch hands the link to the running app and ends; slow on a loaded machine.
        if (!link.waitForFinished(30000))
            stop(link);
        sleepMs(500);
        pointerTo(display, inPanel[0], inPanel[1]);
    };
    for (const char* key : {"later", "today"}) {
        openTab(key);
        sleepMs(3000);
        const bool open = darkAt(display, inPanel[0], inPanel[1]);
        const Cpu cpu = cpuOver(pid, seconds);
        std::printf("%-27sown %5.2f %% (goal < 0.5 %%) %s; its scripts %5.2f %%%s\n",
                    qPrintable(QStringLiteral("open on %1, idle:").arg(QLatin1String(key))), cpu.own,
                    verdict(cpu.own < 0.5), cpu.children, open ? "" : "   (the notch wasn't open)");
    }
    pointerTo(display, away[0], away[1]);
    sleepMs(3000);
    const Memory closed = memory(pid);
    std::printf("after two tabs, closed:    RSS %5.1f MB (goal < 90 MB) %s, PSS %5.1f MB%s\n", closed.rssMB,
                verdict(closed.rssMB < 90), closed.pssMB, stillOpenNote(display));

    for (const NotchTab& tab : NotchTab::builtIns()) {
        openTab(tab.record()->key);
        sleepMs(1500);
    }
    pointerTo(display, away[0], away[1]);
    sleepMs(3000);
    const Memory everyTab = memory(pid);
    std::printf("after every tab, closed:   RSS %5.1f MB (goal < 90 MB) %s, PSS %5.1f MB%s\n", everyTab.rssMB,
                verdict(everyTab.rssMB < 90), everyTab.pssMB, stillOpenNote(display));
    std::printf("load at end: %s\n", qPrintable(load()));

    stop(app);
    XCloseDisplay(display);
    stop(compositor);
    stop(wm);
    return 0;
}
