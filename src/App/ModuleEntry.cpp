// The entry points of the UI module (halvane-ui.so), which the executable loads for the notch
// application and for the `brask` commands that render.

#include "App/AppMain.h"
#include "CLI/BraskCLI.h"
#include "CLI/UiModule.h"

extern "C" Q_DECL_EXPORT int halvane_app_main(int argc, char** argv, int lock) { return AppMain::run(argc, argv, lock); }

extern "C" Q_DECL_EXPORT int halvane_brask_ui(const QStringList* words) { return BraskCLI::mainUi(*words); }
