#include "App/AppMain.h"

#include "App/SignalQuit.h"
#include "App/SingleInstance.h"
#include "CLI/SkillContent.h"
#include "Support/Paths.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(HalvanePlugin)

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

    Paths::prepare();
    Paths::writeSkill(SkillContent::markdown());
    Paths::installBrask();
    SignalQuit signalQuit;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &Paths::clearPid);

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Halvane/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}

} // namespace AppMain
