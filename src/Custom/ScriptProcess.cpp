#include "Custom/ScriptProcess.h"

#include "Support/Fmt.h"

#include <QFile>
#include <QSocketNotifier>
#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <memory>
#include <mutex>
#include <utility>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Appends at most what the cap still allows; the rest of the chunk is dropped.
void appendCapped(QByteArray& buffer, const char* chunk, qsizetype size, bool& capped)
{
    const qsizetype room = CommandRunner::OutputCap - buffer.size();
    if (size <= room) {
        buffer.append(chunk, size);
        return;
    }
    buffer.append(chunk, std::max<qsizetype>(room, 0));
    capped = true;
}

// A cut at the cap may split a UTF-8 sequence; drop its incomplete tail.
void dropPartialSequence(QByteArray& bytes)
{
    for (qsizetype back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const auto c = uchar(bytes.at(bytes.size() - back));
        if ((c & 0xC0) == 0x80)
            continue; // continuation byte: look further back for the lead byte
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3
            : c >= 0xC0                                    ? 2
                                                           : 1;
        if (length > back)
            bytes.chop(back);
        return;
    }
}

// Output that isn't valid UTF-8 counts as empty, never as silently replaced text.
QString decodeStrict(QByteArray bytes, bool capped)
{
    if (capped)
        dropPartialSequence(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text;
}

int deadlineMs(double timeout)
{
    if (!(timeout > 0)) // zero, negative and not-a-number: at once
        return 0;
    const double ms = std::ceil(timeout * 1000.0);
    return ms >= double(INT_MAX) ? INT_MAX : int(ms);
}

// A pidfd that becomes readable when the child ends; -1 where the kernel has none.
int openPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

// A null-terminated array of C strings over its own references to the bytes (shared, not
// copied: the exec only reads them).
class CStrings {
public:
    explicit CStrings(QList<QByteArray> items)
        : m_items(std::move(items))
    {
        m_pointers.reserve(size_t(m_items.size()) + 1);
        for (const QByteArray& item : std::as_const(m_items))
            m_pointers.push_back(const_cast<char*>(item.constData()));
        m_pointers.push_back(nullptr);
    }
    char* const* get() const { return m_pointers.data(); }

private:
    QList<QByteArray> m_items;
    std::vector<char*> m_pointers;
};

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// What the child needs between its creation and its exec, all prepared by the parent.
struct Launch {
    char* const* argv;
    char* const* envp;
    const char* dir;
    int out; // the pipes' write ends
    int err;
    int error; // set by the child when the exec failed
};

// The child's side: only system calls, on the stack it was given, in the app's memory until
// the exec replaces it. Standard input is empty, the outputs go to the pipes, nothing else of
// the app's stays open, no signal handler or mask of the app's carries over (a broken pipe ends
// it as it would from a terminal), and it leads a session and process group of its own, so a
// time-out reaches everything it started. Not instrumented: a sanitizer's bookkeeping for this
// stack would land in the app's memory.
__attribute__((noinline, no_sanitize("address", "undefined"))) int childMain(void* argument)
{
    auto* launch = static_cast<Launch*>(argument);
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current { };
        if (::sigaction(signal, nullptr, &current) == 0 && (signal == SIGPIPE || current.sa_handler != SIG_IGN)
            && current.sa_handler != SIG_DFL)
            ::sigaction(signal, &fallback, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (::setsid() < 0 || input < 0 || ::dup2(input, STDIN_FILENO) < 0 || ::dup2(launch->out, STDOUT_FILENO) < 0
        || ::dup2(launch->err, STDERR_FILENO) < 0 || ::chdir(launch->dir) != 0) {
        launch->error = errno;
        ::_exit(127);
    }
    ::close_range(STDERR_FILENO + 1, ~0U, 0);
    ::execve(launch->argv[0], launch->argv, launch->envp);
    launch->error = errno;
    ::_exit(127);
}

// Creates the child as a vfork would: it shares the app's memory until its exec, and the caller
// waits until then, so nothing of the app is copied. It runs on one stack kept for all runs
// (allocated once, not mapped and unmapped for each as posix_spawn does), with every signal
// blocked meanwhile so no handler of the app's can run in it. The kernel hands over a pidfd for
// the child with it where it can (`pidfd` stays -1 where it can't). The child's pid, or -1 with
// `launch.error` set.
pid_t spawn(Launch& launch, int& pidfd)
{
    static std::mutex one;
    static std::unique_ptr<char[]> stack;
    constexpr size_t stackSize = 64 * 1024;
    const std::lock_guard lock(one);
    if (!stack)
        stack = std::make_unique<char[]>(stackSize);
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    constexpr int flags = CLONE_VM | CLONE_VFORK | SIGCHLD;
    pidfd = -1;
    pid_t pid = ::clone(childMain, stack.get() + stackSize, flags | CLONE_PIDFD, &launch, &pidfd);
    if (pid < 0 && errno == EINVAL) { // a kernel older than pidfds
        pidfd = -1;
        pid = ::clone(childMain, stack.get() + stackSize, flags, &launch);
    }
    const int cloneError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) {
        launch.error = cloneError;
        return -1;
    }
    if (launch.error == 0)
        return pid;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    closeFd(pidfd);
    return -1;
}

} // namespace

ScriptProcess::ScriptProcess(QObject* context, QElapsedTimer started, Done done)
    : m_context(context)
    , m_started(started)
    , m_done(std::move(done))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &ScriptProcess::onDeadline);
    m_streamWatch.setSingleShot(true);
    connect(&m_streamWatch, &QTimer::timeout, this, [this] {
        watchStream(m_out);
        watchStream(m_err);
    });
    connect(&m_exitPoll, &QTimer::timeout, this, &ScriptProcess::onExited);
}

ScriptProcess::~ScriptProcess()
{
    // Destroyed with a child still running (the app quits): end its whole group and reap it.
    if (m_pid > 0 && !m_exited) {
        signalGroup(SIGKILL);
        if (m_pidfd >= 0) {
            pollfd exit{m_pidfd, POLLIN, 0};
            ::poll(&exit, 1, 1000);
            reap(false);
        } else {
            for (int i = 0; i < 100 && !reap(false); ++i)
                ::usleep(10'000);
        }
    }
    closeStream(m_out);
    closeStream(m_err);
    closeFd(m_pidfd);
}

void ScriptProcess::start(const QString& program, const QStringList& arguments, const QString& workingDir,
                          QList<QByteArray> environment, double timeout)
{
    m_timeout = timeout;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        const int error = errno;
        for (int& fd : out)
            closeFd(fd);
        return failEarly(QStringLiteral("Couldn't start: ") + errnoText(error));
    }

    QList<QByteArray> argv{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        argv << argument.toLocal8Bit();
    const CStrings args(std::move(argv));
    const CStrings env(std::move(environment));
    const QByteArray dir = QFile::encodeName(workingDir);

    Launch launch{args.get(), env.get(), dir.constData(), out[1], err[1], 0};
    const pid_t pid = spawn(launch, m_pidfd);
    const int error = pid < 0 ? launch.error : 0;
    closeFd(out[1]);
    closeFd(err[1]);
    if (error != 0) {
        closeFd(out[0]);
        closeFd(err[0]);
        return failEarly(QStringLiteral("Couldn't start: ") + errnoText(error));
    }
    m_pid = pid;
    // Most scripts print a few lines and end within moments: their output is read in one go
    // once they ended, the loop woken once for the run's end. One still running a moment later
    // has its pipes read as they fill, so that a long output never stalls it. Pipes that hold
    // all the output a run keeps let that moment be longer: a script slowed by a busy machine
    // isn't read piece by piece, waking the loop for each.
    bool roomy = true;
    for (const auto& [stream, fd] : {std::pair{&m_out, out[0]}, std::pair{&m_err, err[0]}}) {
        ::fcntl(fd, F_SETFL, O_RDONLY | O_NONBLOCK); // a pipe's read end: no other status flag is set
        roomy = roomy && ::fcntl(fd, F_SETPIPE_SZ, int(CommandRunner::OutputCap)) >= CommandRunner::OutputCap;
        stream->fd = fd;
    }
    m_streamWatch.start(roomy ? RoomyStreamWatchMs : StreamWatchMs);
    if (m_pidfd < 0)
        m_pidfd = openPidfd(pid);
    if (m_pidfd >= 0) {
        m_exitNotifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
        connect(m_exitNotifier, &QSocketNotifier::activated, this, &ScriptProcess::onExited);
    } else {
        m_exitPoll.start(20);
    }
    m_deadline.start(deadlineMs(timeout));
}

QList<QByteArray> ScriptProcess::inheritedEnvironment()
{
    QList<QByteArray> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries << QByteArray(*entry);
    return entries;
}

void ScriptProcess::failEarly(const QString& message)
{
    // Results always arrive from the event loop, never inside the caller's own call.
    QMetaObject::invokeMethod(
        this, [this, message] { deliver(CommandRunner::Result::failure(message), {}, std::nullopt); },
        Qt::QueuedConnection);
}

void ScriptProcess::watchStream(Stream& stream)
{
    if (stream.fd < 0 || stream.notifier)
        return;
    stream.notifier = new QSocketNotifier(stream.fd, QSocketNotifier::Read, this);
    connect(stream.notifier, &QSocketNotifier::activated, this, [this, &stream] { readStream(stream); });
}

void ScriptProcess::readStream(Stream& stream)
{
    // A megabyte a turn at most, so a script that writes without end can't hold the event loop.
    char chunk[64 * 1024];
    for (int turn = 0; stream.fd >= 0 && turn < 16; ++turn) {
        const ssize_t got = ::read(stream.fd, chunk, sizeof chunk);
        if (got > 0) {
            appendCapped(stream.bytes, chunk, got, stream.capped);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return;
        closeStream(stream); // the end of the stream, or an error reading it
    }
}

void ScriptProcess::closeStream(Stream& stream)
{
    if (stream.notifier) {
        stream.notifier->setEnabled(false);
        stream.notifier->deleteLater(); // it may be the sender of the call under way
        stream.notifier = nullptr;
    }
    closeFd(stream.fd);
}

bool ScriptProcess::reap(bool block)
{
    if (m_exited)
        return true;
    int status = 0;
    pid_t got = 0;
    do
        got = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    while (got < 0 && errno == EINTR);
    if (got == 0)
        return false;
    m_exited = true;
    m_status = got == m_pid ? status : -1; // -1: reaped by someone else, its status unknown
    m_exitPoll.stop();
    if (m_exitNotifier) {
        m_exitNotifier->setEnabled(false);
        m_exitNotifier->deleteLater();
        m_exitNotifier = nullptr;
    }
    closeFd(m_pidfd);
    return true;
}

void ScriptProcess::signalGroup(int signal)
{
    if (m_pid > 0)
        ::kill(-m_pid, signal);
}

void ScriptProcess::onDeadline()
{
    if (m_exited)
        return;
    m_timedOut = true;
    signalGroup(SIGTERM);
    // Whatever ignores the request is killed a second later, the leader included.
    QTimer::singleShot(1000, this, [this] {
        signalGroup(SIGKILL);
        m_killed = true;
        if (m_delivered)
            deleteLater();
    });
}

void ScriptProcess::onExited()
{
    if (m_exited || !reap(false))
        return;
    m_deadline.stop();
    m_streamWatch.stop();
    // What the script wrote before it ended is all in the pipes by now; anything later from a
    // child it left behind is not waited for.
    for (Stream* stream : {&m_out, &m_err}) {
        readStream(*stream);
        closeStream(*stream);
    }
    const QString err = decodeStrict(m_err.bytes, m_err.capped);
    if (m_timedOut) {
        deliver(CommandRunner::Result::failure(CommandRunner::timedOutMessage(m_timeout)), err, std::nullopt);
        return;
    }
    if (m_status == -1) {
        deliver(CommandRunner::Result::failure(QStringLiteral("Couldn't tell how the script ended")), err, std::nullopt);
        return;
    }
    // A child ended by a signal reports the signal's number.
    const int code = WIFEXITED(m_status) ? WEXITSTATUS(m_status) : WTERMSIG(m_status);
    if (code != 0) {
        const QString trimmed = err.trimmed();
        QString message = QStringLiteral("Exited %1").arg(code);
        if (!trimmed.isEmpty())
            message += QStringLiteral(": ") + Fmt::prefix(trimmed, 300);
        deliver(CommandRunner::Result::failure(message), trimmed, code);
        return;
    }
    deliver(CommandRunner::Result::success(decodeStrict(m_out.bytes, m_out.capped)), err, 0);
}

void ScriptProcess::deliver(const CommandRunner::Result& result, const QString& stderrText, std::optional<int> exitCode)
{
    if (m_delivered)
        return;
    m_delivered = true;
    CommandRunner::Timed timed{result, stderrText, double(m_started.nsecsElapsed()) / 1e9, exitCode};
    if (m_context && m_done)
        m_done(timed);
    if (!m_timedOut || m_killed)
        deleteLater(); // a timed-out run waits for its SIGKILL timer
}
