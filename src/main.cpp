// The process entry: picks the mode from the arguments before any Qt application object
// exists. `brask`, the hook installer and a launch that only hands a link over stay light; the
// notch application is loaded from the UI module.

#include "App/AppLaunch.h"
#include "App/EntryMode.h"
#include "App/HookInstallMode.h"
#include "CLI/BraskCLI.h"
#include "CLI/UiModule.h"
#include "Support/Paths.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Same name in every mode, so settings and lock files agree.
    QCoreApplication::setApplicationName(QStringLiteral("halvane"));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    const EntryMode::Choice choice = EntryMode::choose(arguments);
    switch (choice.mode) {
    case EntryMode::Mode::Brask: {
        if (const auto refused = Paths::claim()) {
            BraskCLI::fail(*refused);
            return 1;
        }
        Paths::ensureDirectories();
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        const int status = BraskCLI::main(choice.braskWords);
        std::fflush(stdout);
        return status;
    }
    case EntryMode::Mode::HookInstall:
        return HookInstallMode::run(choice.hooks);
    case EntryMode::Mode::App:
        break;
    }
    const AppLaunch::Outcome launch = AppLaunch::run(argc, argv);
    if (launch.lock < 0)
        return launch.status;
    return UiModule::runApp(argc, argv, launch.lock);
}
