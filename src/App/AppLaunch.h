#pragma once

// A launch of the app, up to the point where it must become the app. Decided in the executable
// before the UI module is loaded: a link for an app that already runs is handed over on the
// session bus, and a link with no app running starts one in the background, both without
// mapping Qt Gui or the views. Only a launch that becomes the app loads the module.
namespace AppLaunch {

struct Outcome {
    int status = 0; // the process exit status, when the launch ends here
    int lock = -1; // when this process must become the app: the open lock file it holds
};

Outcome run(int argc, char** argv);

} // namespace AppLaunch
