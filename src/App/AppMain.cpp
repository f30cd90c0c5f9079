#include "App/AppMain.h"

#include "App/AppDelegate.h"

#include "App/SignalQuit.h"
#include "App/SingleInstance.h"
#include "Support/Paths.h"

#include <QApplication>

namespace AppMain {

int run(int argc, char** argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Halvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.halvane.Halvane"));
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
        delegate.openUrls({ url });
    });
    if (const auto url = SingleInstance::urlArgument(QCoreApplication::arguments()))
        delegate.openUrls({ *url });
    return app.exec();
}

} // namespace AppMain
