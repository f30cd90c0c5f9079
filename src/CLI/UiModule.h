#pragma once

#include <QStringList>

// The notch application and every command that renders live in a shared module beside the
// executable (halvane-ui.so). The plain `brask` tool and the hook installer never load it, so
// they start without mapping Qt Gui, Qt Quick or the engines the views use.
namespace UiModule {

// Runs the notch application from the module, holding `lock` (the app's lock file, open and
// held); returns its exit status.
int runApp(int argc, char** argv, int lock);

// Runs a rendering `brask` command (all the words after "brask") from the module.
int brask(const QStringList& words);

} // namespace UiModule

// The entry points the module exports.
extern "C" {
using HalvaneAppMain = int (*)(int argc, char** argv, int lock);
using HalvaneBraskUi = int (*)(const QStringList* words);
}
