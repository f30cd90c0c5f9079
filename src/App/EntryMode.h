#pragma once

#include <QString>
#include <QStringList>

// The process's mode, picked from its arguments before any Qt application object exists.
namespace EntryMode {

enum class Mode { Brask,
                  HookInstall,
                  App };

// What the hook-install mode was asked to do.
struct HookRequest {
    bool install = true; // --install-hooks (true) or --uninstall-hooks
    QString target = QStringLiteral("all"); // the word right after the flag, whatever it is
    bool chain = false; // "--chain" anywhere in the arguments
    bool operator==(const HookRequest&) const = default;
};

struct Choice {
    Mode mode = Mode::App;
    QStringList braskWords; // Brask: every argument after "brask"
    HookRequest hooks; // HookInstall
};

// `arguments` is the whole argument list, the program path at index 0.
Choice choose(const QStringList& arguments);

} // namespace EntryMode
