#pragma once

// Runs the notch application until it quits; returns the process exit status.
namespace AppMain {

// The application's desktop entry and icon, given to the application object before any window.
void describeApplication();

// `lock` is the app's lock file, open and held (see AppLaunch).
int run(int argc, char** argv, int lock);

} // namespace AppMain
