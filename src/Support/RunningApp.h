#pragma once

#include <QString>

// Whether the notch application runs, as every outside caller (the hook script, the OpenCode
// plug-in, `brask`) decides it: the pid file names a live process, and that process is the
// executable the app recorded in app-path. A pid left behind by a crash, or reused by another
// program, doesn't count.
namespace RunningApp {

bool running();

// The rule on explicit inputs, for tests: the pid file's text, the recorded app path, and the
// /proc root to look the process up in.
bool running(const QString& pidText, const QString& appPath, const QString& procRoot);

} // namespace RunningApp
