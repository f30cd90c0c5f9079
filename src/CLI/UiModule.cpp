/*
 * Loads the shared rendering module on first use and forwards two kinds of call to C entry points
 * looked up by name: the application's main function and a rendering command. Both go through
 * entry(), which returns null and fills in the error text on failure. runApp logs that text, brask
 * hands it to BraskCLI::fail, and both then return 1.
 */
#include "CLI/UiModule.h"

#include "CLI/BraskCLI.h"
#include "Support/Log.h"
#include "Support/Paths.h"

#include <QFileInfo>
#include <QLibrary>

namespace UiModule {

namespace {

constexpr char moduleName[] = "halvane-ui.so";

// Beside the executable in a build, or in the prefix's private library folder once installed.
QString modulePath()
{
    const QString folder = QFileInfo(Paths::executablePath()).absolutePath();
    const QString beside = folder + QLatin1Char('/') + QLatin1String(moduleName);
    if (QFileInfo::exists(beside))
        return beside;
    return folder + QStringLiteral("/../" HALVANE_PRIVATE_LIBDIR "/") + QLatin1String(moduleName);
}

// The module stays loaded for the rest of the process.
QFunctionPointer entry(const char* symbol, QString* error)
{
    static QLibrary* library = nullptr;
    if (!library) {
        library = new QLibrary(modulePath());
        // Binds the module's symbols at load time, so a missing one shows up here as a load error
        // and not later in the middle of a call.
        library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    }
    // The QLibrary object is kept after a failed load, so the next call tries again.
    if (!library->isLoaded() && !library->load()) {
        *error = library->errorString();
        return nullptr;
    }
    QFunctionPointer function = library->resolve(symbol);
    if (!function)
        *error = library->errorString();
    return function;
}

} // namespace

int runApp(int argc, char** argv, int lock)
{
    QString error;
    const auto run = reinterpret_cast<HalvaneAppMain>(entry("halvane_app_main", &error));
    if (!run) {
        Log::line(QStringLiteral("couldn't load the notch user interface: ") + error);
        return 1;
    }
    return run(argc, argv, lock);
}

int brask(const QStringList& words)
{
    QString error;
    const auto run = reinterpret_cast<HalvaneBraskUi>(entry("halvane_brask_ui", &error));
    if (!run) {
        BraskCLI::fail(QStringLiteral("couldn't load Halvane's rendering module: ") + error);
        return 1;
    }
    return run(&words);
}

} // namespace UiModule
