#include "App/SignalQuit.h"

#include "Support/Log.h"
#include "Support/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};
// Set once the event loop turns: only from then on does anyone read the pipe.
volatile sig_atomic_t looping = 0;

// The pid file and what it holds while it is ours, for the quit during the start, where the
// handler may only make plain system calls.
char pidPath[PATH_MAX] = {};
char ownPid[24] = {};
size_t ownPidSize = 0;

void quitWhileStarting()
{
    const int fd = ::open(pidPath, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char held[sizeof ownPid] = {};
        const ssize_t n = ::read(fd, held, sizeof held);
        ::close(fd);
        if (n == ssize_t(ownPidSize) && std::memcmp(held, ownPid, ownPidSize) == 0)
            ::unlink(pidPath);
    }
    ::_exit(0);
}

void handleSignal(int signo)
{
    if (!looping) {
        // Still starting (the stores loading): the byte would wait for the loop, and the stop
        // with it. Nothing is being saved yet (every write is atomic), so the quit's only duty,
        // the pid file, is done here and the process ends at once.
        quitWhileStarting();
    }
    const char byte = char(signo);
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[0], &byte, 1);
}

void install(int signo, void (*handler)(int))
{
    struct sigaction action { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signo, &action, nullptr);
}

} // namespace

SignalQuit::SignalQuit(QObject* parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
        Log::line(QStringLiteral("couldn't watch for SIGTERM and SIGINT"));
        return;
    }
    ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalQuit::onSignal);
    const QByteArray pid = QFile::encodeName(Paths::pidFile());
    if (size_t(pid.size()) < sizeof pidPath)
        std::memcpy(pidPath, pid.constData(), size_t(pid.size()) + 1);
    ownPidSize = size_t(std::snprintf(ownPid, sizeof ownPid, "%lld", qlonglong(::getpid())));
    install(SIGTERM, handleSignal);
    install(SIGINT, handleSignal);
    QTimer::singleShot(0, this, [] { looping = 1; });
}

SignalQuit::~SignalQuit()
{
    if (!m_notifier)
        return;
    install(SIGTERM, SIG_DFL);
    install(SIGINT, SIG_DFL);
    looping = 0;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void SignalQuit::onSignal()
{
    char byte = 0;
    [[maybe_unused]] const ssize_t n = ::read(pipeEnds[1], &byte, 1);
    QCoreApplication::quit();
}
