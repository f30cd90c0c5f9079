#include "App/AppMain.h"

#include "App/AppDelegate.h"

#include "App/QtNoise.h"
#include "App/SceneGraphChoice.h"
#include "App/SignalQuit.h"
#include "App/SingleInstance.h"
#ifdef HALVANE_WITH_TEST_PROBE
#include "App/TestProbe.h"
#endif
#include "Platform/WaylandSession.h"
#include "Platform/X11Ewmh.h"
#include "Support/Log.h"
#include "Support/Paths.h"

#include <QApplication>
#include <QIcon>
#include <QProcess>

#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace AppMain {

namespace {

// Set on the app a link starts, so that it takes the link itself instead of starting another.
constexpr char startedForLink[] = "HALVANE_STARTED_FOR_LINK";

// With no app running, a link starts one in the background, as a log-in does: a process of its
// own, in a session of its own, with the link to open. The launch that had the link returns at
// once. The app keeps the terminal for its messages, but never a pipe: a pipe's reader goes away
// with the launch, and a message written into it then would end the app.
bool startInBackground(const QUrl& url)
{
    QProcess app;
    app.setProgram(Paths::executablePath());
    app.setArguments({url.toString(QUrl::FullyEncoded)});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(startedForLink), QStringLiteral("1"));
    app.setProcessEnvironment(env);
    app.setStandardInputFile(QProcess::nullDevice());
    app.setStandardOutputFile(QProcess::nullDevice());
    if (!::isatty(STDERR_FILENO))
        app.setStandardErrorFile(QProcess::nullDevice());
    if (!app.startDetached()) {
        Log::line(QStringLiteral("couldn't start the app for the link: ") + app.errorString());
        return false;
    }
    return true;
}

} // namespace

void describeApplication()
{
    // No display name: Qt would append it to every window title ("Halvane Settings — Halvane").
    QGuiApplication::setDesktopFileName(QStringLiteral("io.halvane.Halvane"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/app/io.halvane.Halvane.svg")));
}

int run(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Said before anything starts: a link that can't be followed is the caller's mistake, and
    // taking it for no link at all would start the app or say it already runs.
    if (const auto invalid = SingleInstance::invalidLink(arguments)) {
        Log::line(QStringLiteral("not a valid link: ") + *invalid);
        return 2;
    }
    const bool forLink = qEnvironmentVariableIsSet(startedForLink);
    qunsetenv(startedForLink);
#ifdef __GLIBC__
    // Pictures (a shot, its thumbnails, an export) are mapped on their own and unmapped as
    // they go. The allocator's default raises this threshold to the size of the last large
    // block freed, after which pictures land in the heaps of the threads that decode them and
    // stay resident there once freed: every editor opening kept another megabyte.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    QtNoise::install();
    QString platformLine;
    const bool chosePlatform = WaylandSession::chooseAtStart(&platformLine);
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb"))
        SceneGraphChoice::applyBeforeApplication();
    QApplication app(argc, argv);
    if (chosePlatform)
        qunsetenv("QT_QPA_PLATFORM");
    describeApplication();
    // The notch lives in a tool window; closing a settings window must not end the app.
    QApplication::setQuitOnLastWindowClosed(false);

    Paths::ensureDirectories();
    SingleInstance instance;
    const auto url = SingleInstance::urlArgument(QCoreApplication::arguments());
    if (!instance.acquire()) {
        if (!instance.failure().isEmpty()) {
            Log::line(QStringLiteral("can't start: ") + instance.failure());
            return 1;
        }
        return instance.forward(url) ? 0 : 1;
    }
    if (url && !forLink) {
        instance.release();
        return startInBackground(*url) ? 0 : 1;
    }
    instance.listen();
    if (!platformLine.isEmpty())
        Log::line(platformLine);

    SignalQuit signalQuit;
    // At quit only the pid file goes, and only when it is ours.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &Paths::clearPid);

#ifdef HALVANE_WITH_TEST_PROBE
    // Tests and benches that drive the app from outside turn the probe on; it is off otherwise,
    // and a build without tests and benchmarks (the package's) has none.
    const std::unique_ptr<TestProbe> probe = TestProbe::fromEnvironment();
    AppDelegate delegate(probe ? probe->desktop() : AppDelegate::Desktop{});
    delegate.launch();
    if (probe)
        probe->attach(delegate);
#else
    AppDelegate delegate(AppDelegate::Desktop{});
    delegate.launch();
#endif
    // Links from later launches, and one given to this launch.
    // The launch's startup id lets the window the link opens take the keys as of the user's key
    // press; the desktop then learns that the launch is done.
    QObject::connect(&instance, &SingleInstance::urlReceived, &delegate,
                     [&delegate](const QUrl& url, const QByteArray& startupId) {
                         X11Ewmh::setLaunchStartupId(startupId);
                         delegate.openUrls({url});
                         X11Ewmh::setLaunchStartupId({});
                         X11Ewmh::completeStartup(startupId);
                     });
    if (url)
        delegate.openUrls({*url});
    return app.exec();
}

} // namespace AppMain
