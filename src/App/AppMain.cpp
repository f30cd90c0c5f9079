#include "App/AppMain.h"

#include "App/AppDelegate.h"

#include "App/SceneGraphChoice.h"
#include "App/SignalQuit.h"
#include "App/SingleInstance.h"
#include "Support/Paths.h"

#include <QApplication>
#include <QIcon>

namespace AppMain {

namespace {

// X11 (or XWayland) wherever a display is reachable: the notch needs it. Without one the app
// still runs its stores, hooks and tray, through Wayland where it can and else with no screen.
// Gives whether it chose, so the choice can be taken back before any child inherits it.
bool choosePlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    else if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "wayland;offscreen");
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

} // namespace

int run(int argc, char** argv)
{
    const bool chosePlatform = choosePlatform();
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb"))
        SceneGraphChoice::applyBeforeApplication();
    QApplication app(argc, argv);
    if (chosePlatform)
        qunsetenv("QT_QPA_PLATFORM");
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Halvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.halvane.Halvane"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/app/io.halvane.Halvane.svg")));
    // The notch lives in a tool window; closing a settings window must not end the app.
    QApplication::setQuitOnLastWindowClosed(false);

    Paths::ensureDirectories();
    SingleInstance instance;
    if (!instance.acquire())
        return instance.forward(SingleInstance::urlArgument(QCoreApplication::arguments())) ? 0 : 1;
    instance.listen();

    SignalQuit signalQuit;
    // At quit only the pid file goes, and only when it is ours.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &Paths::clearPid);

    AppDelegate delegate;
    delegate.launch();
    // Links from later launches, and one given to this launch.
    QObject::connect(&instance, &SingleInstance::urlReceived, &delegate, [&delegate](const QUrl& url) {
        delegate.openUrls({url});
    });
    if (const auto url = SingleInstance::urlArgument(QCoreApplication::arguments()))
        delegate.openUrls({*url});
    return app.exec();
}

} // namespace AppMain
