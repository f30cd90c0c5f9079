#include "App/AppMain.h"

#include "App/AppDelegate.h"

#include "App/QtNoise.h"
#include "App/SceneGraphChoice.h"
#include "App/SignalQuit.h"
#include "App/SingleInstance.h"
#ifdef HALVANE_WITH_TEST_PROBE
#include "App/TestProbe.h"
#endif
#include "Platform/Secrets/SecretStore.h"
#include "Platform/Wayland/WaylandSession.h"
#include "Platform/X11/X11Ewmh.h"
#include "Support/Log.h"
#include "Support/Paths.h"

#include <QApplication>
#include <QIcon>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace AppMain {

void describeApplication()
{
    // No display name: Qt would append it to every window title ("Halvane Settings — Halvane").
    QGuiApplication::setDesktopFileName(QStringLiteral("io.halvane.Halvane"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/app/io.halvane.Halvane.svg")));
}

int run(int argc, char** argv, int lock)
{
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

    // The launch took the lock and made the data folder before loading this module.
    SingleInstance instance;
    if (!instance.adopt(lock)) {
        Log::line(QStringLiteral("can't start: the lock file the launch took was lost"));
        return 1;
    }
    const auto url = SingleInstance::urlArgument(QCoreApplication::arguments());
    instance.listen();
    if (!platformLine.isEmpty())
        Log::line(platformLine);

    SignalQuit signalQuit;
    // At quit only the pid file goes, and only when it is ours.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &Paths::clearPid);
    // The background work still running holds the exit until it ends; a keyring lookup is only a
    // read, so it is dropped rather than waited for (a keyring that doesn't answer would hold the
    // exit for D-Bus's 25 s). Writes still finish.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &SecretStore::abandonLookups);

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
