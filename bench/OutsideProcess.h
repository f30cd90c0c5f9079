#pragma once

// What the benches that watch the app from outside share: its memory read from /proc, the
// machine's load, and the helper programs they start (openbox, xcompmgr), ended however the
// bench ends.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <initializer_list>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

struct Memory {
    double rssMB = 0;
    double pssMB = 0;
};

inline Memory memory(qint64 pid)
{
    Memory m;
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const double mb = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
        if (line.startsWith("Rss:"))
            m.rssMB = mb;
        else if (line.startsWith("Pss:"))
            m.pssMB = mb;
    }
    return m;
}

// The inotify instances `pid` holds: its descriptors that are links to anon_inode:inotify. Each
// takes one of the user's instances (128 by default), shared by every program of the session.
inline int inotifyInstances(qint64 pid)
{
    int count = 0;
    const QByteArray folder = QByteArray("/proc/") + QByteArray::number(pid) + "/fd/";
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            char target[64] = {};
            const QByteArray link = folder + entry->d_name;
            if (::readlink(link.constData(), target, sizeof target - 1) > 0 && std::strcmp(target, "anon_inode:inotify") == 0)
                ++count;
        }
        ::closedir(dir);
    }
    return count;
}

inline QString load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QStringLiteral("?");
}

inline void sleepMs(int ms) { QThread::msleep(ulong(ms)); }

inline const char* verdict(bool ok) { return ok ? "ok" : "OVER"; }

// The processes a bench started and hasn't stopped. A return from main stops them through
// their QProcess objects; these end them too when the bench ends otherwise: through exit()
// (which Xlib's fatal error handlers call), a signal that stops it, or the reader of its output
// going away (`bench | head -5`).
namespace Started {

inline std::atomic<pid_t> pids[16];
inline std::atomic<bool> ending{false};

inline void add(qint64 pid)
{
    // One started while the bench ends would outlive it.
    if (ending.load()) {
        ::kill(pid_t(pid), SIGTERM);
        return;
    }
    for (std::atomic<pid_t>& slot : pids) {
        pid_t none = 0;
        if (slot.compare_exchange_strong(none, pid_t(pid)))
            return;
    }
}

inline void remove(qint64 pid)
{
    for (std::atomic<pid_t>& slot : pids) {
        pid_t expected = pid_t(pid);
        slot.compare_exchange_strong(expected, 0);
    }
}

// Only async-signal-safe calls: it also runs inside a signal handler.
inline void endAll()
{
    ending.store(true);
    for (std::atomic<pid_t>& slot : pids)
        if (const pid_t pid = slot.exchange(0); pid > 0)
            ::kill(pid, SIGTERM);
}

inline void onSignal(int signal)
{
    endAll();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A write to a pipe whose reader has gone raises SIGPIPE, but Qt's sockets and D-Bus set that
// signal to be ignored: the bench would then run on, unseen. So a thread waits for the reader of
// the bench's output to go, and ends the bench, and what it started, as the signal would.
inline void watchOutput()
{
    struct stat out { };
    if (::fstat(STDOUT_FILENO, &out) != 0 || !(S_ISFIFO(out.st_mode) || S_ISSOCK(out.st_mode)))
        return;
    std::thread([] {
        pollfd reader{STDOUT_FILENO, 0, 0}; // no events asked: the error comes when the reader goes
        for (;;) {
            const int ready = ::poll(&reader, 1, -1);
            if (ready > 0 && (reader.revents & (POLLERR | POLLHUP)))
                break;
            if (ready < 0 && errno != EINTR)
                return;
        }
        endAll();
        std::signal(SIGPIPE, SIG_DFL);
        ::kill(::getpid(), SIGPIPE);
    }).detach();
}

// Call once, first thing in main.
inline void endWithTheBench()
{
    std::atexit(endAll);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        std::signal(signal, onSignal);
    watchOutput();
}

// Whether `argv` asks for the help (`--help`, `-h`); says `usage` on stdout when it does.
inline bool askedForHelp(int argc, char** argv, const char* usage)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return true;
        }
    }
    return false;
}

} // namespace Started

inline bool startTool(QProcess& p, const QString& program, const QStringList& args = {})
{
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return false;
    Started::add(p.processId());
    return true;
}

inline void stop(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    Started::remove(p.processId());
    p.terminate();
    if (!p.waitForFinished(5000))
        p.kill();
}

// The desktop the app runs in: openbox and xcompmgr on the display already chosen. Says so on
// stderr and returns false when either couldn't start.
inline bool startDesktop(QProcess& wm, QProcess& compositor)
{
    if (startTool(wm, QStringLiteral("openbox")) && startTool(compositor, QStringLiteral("xcompmgr")))
        return true;
    std::fprintf(stderr, "couldn't start openbox and xcompmgr\n");
    return false;
}
