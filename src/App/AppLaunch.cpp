#include "App/AppLaunch.h"

#include "App/SingleInstance.h"
#include "Support/Log.h"
#include "Support/Paths.h"
#include "Support/RunningApp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace AppLaunch {

namespace {

// The open lock file a link launch passes to the app it starts, so that the lock is held
// throughout: a launch in between never finds it free, nor held by a launch that is leaving.
constexpr char lockFromLink[] = "HALVANE_LINK_LOCK_FD";

// The fixed-name files the app writes at its start, besides the lock: a folder standing at one
// of those names can't be replaced, and the app would run without it (a pid file nobody reads
// means `brask` and the agents' hooks don't see the app).
std::optional<QString> blockedName()
{
    for (const QString& file : {Paths::pidFile(), Paths::appPathFile(), Paths::braskShim(), Paths::hook()}) {
        if (QFileInfo(file).isDir() && !QFileInfo(file).isSymLink())
            return QStringLiteral("%1 is a folder where Halvane keeps a file of its own: move it away, then start again").arg(file);
    }
    return std::nullopt;
}

// With no app running, a link starts one in the background, as a log-in does: a process of its
// own, in a session of its own, with the link to open and the lock this launch took. The launch
// that had the link returns at once. The app keeps the terminal for its messages, but never a
// pipe: a pipe's reader goes away with the launch, and a message written into it then would end
// the app.
bool startInBackground(const QUrl& url, int lock)
{
    QProcess app;
    app.setProgram(Paths::executablePath());
    app.setArguments({url.toString(QUrl::FullyEncoded)});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(lockFromLink), QString::number(lock));
    app.setProcessEnvironment(env);
    app.setStandardInputFile(QProcess::nullDevice());
    app.setStandardOutputFile(QProcess::nullDevice());
    if (!::isatty(STDERR_FILENO))
        app.setStandardErrorFile(QProcess::nullDevice());
    ::fcntl(lock, F_SETFD, 0); // the app inherits the open lock
    const bool started = app.startDetached();
    ::close(lock);
    if (!started)
        Log::line(QStringLiteral("couldn't start the app for the link: ") + app.errorString());
    return started;
}

std::optional<int> inheritedLock()
{
    const QByteArray text = qgetenv(lockFromLink);
    qunsetenv(lockFromLink);
    bool ok = false;
    const int fd = text.toInt(&ok);
    return ok && fd > STDERR_FILENO ? std::optional(fd) : std::nullopt;
}

// A plain launch that finds the lock held: the holder is the app, or a launch about to become
// it. "Already running" is said once the app is there (its pid file names it, as every outside
// caller decides), and a holder that ends before that leaves the lock to this launch.
enum class Found { Running,
                   LockFree };

Found waitForTheApp(SingleInstance& instance)
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (RunningApp::running())
            return Found::Running;
        if (instance.acquire() || !instance.failure().isEmpty())
            return Found::LockFree;
        QThread::msleep(25);
    }
    return Found::Running; // a live process holds the lock all this time
}

bool handOver(const SingleInstance& instance, const QUrl& url, int argc, char** argv)
{
    // The bus is the application object's: made here only to hand the link over.
    QCoreApplication app(argc, argv);
    return instance.forward(url);
}

} // namespace

Outcome run(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Said before anything starts: a link that can't be followed is the caller's mistake, and
    // taking it for no link at all would start the app or say it already runs.
    if (const auto invalid = SingleInstance::invalidLink(arguments)) {
        Log::line(QStringLiteral("not a valid link: ") + *invalid);
        return {2};
    }
    const auto url = SingleInstance::urlArgument(arguments);
    const std::optional<int> inherited = inheritedLock();
    if (const auto refused = Paths::claim()) {
        Log::line(QStringLiteral("can't start: ") + *refused);
        return {1};
    }
    Paths::ensureDirectories();

    SingleInstance instance;
    if (!(inherited && instance.adopt(*inherited)) && !instance.acquire()) {
        if (!instance.failure().isEmpty()) {
            Log::line(QStringLiteral("can't start: ") + instance.failure());
            return {1};
        }
        if (url) {
            if (handOver(instance, *url, argc, argv))
                return {0};
            // The app that held the lock ended without taking the link (it failed to start, or
            // quit meanwhile): the link starts one, as it does with no app at all.
            if (!instance.acquire()) {
                if (!instance.failure().isEmpty())
                    Log::line(QStringLiteral("can't start: ") + instance.failure());
                return {1};
            }
        }
        if (waitForTheApp(instance) == Found::Running) {
            Log::line(QStringLiteral("already running"));
            return {0};
        }
        if (!instance.failure().isEmpty()) {
            Log::line(QStringLiteral("can't start: ") + instance.failure());
            return {1};
        }
    }
    if (const auto blocked = blockedName()) {
        Log::line(QStringLiteral("can't start: ") + *blocked);
        return {1};
    }
    if (url && !inherited)
        return {startInBackground(*url, instance.takeLock()) ? 0 : 1};
    return {0, instance.takeLock()};
}

} // namespace AppLaunch
