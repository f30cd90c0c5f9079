#pragma once

#include "Agents/FocusTarget.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Selects an agent's pane in a terminal multiplexer (cmux, Orca) by running the
// multiplexer's own command-line tool on a background thread.
class FocusRunner final {
public:
    using Step = std::pair<QString, QStringList>; // executable, arguments
    struct Outcome {
        bool ok = false;
        QString output; // standard output and standard error together
    };
    struct CmuxPlace {
        std::optional<QString> window;
        QString workspace;
        QString surface;
    };

    FocusRunner() = delete;

    // Called on the main thread when cmux refuses a command with "Access denied".
    using Denied = std::function<void()>;

    // Plans and runs the steps on a global thread; returns at once.
    static void focus(const FocusTarget& target, Denied onCmuxDenied);
    // The same, synchronously; returns the debug log's lines (also written when enabled).
    static QStringList perform(const FocusTarget& target, const Denied& onCmuxDenied = {});

    static QList<Step> plan(const FocusTarget& target, const std::optional<QString>& password);
    // Runs one tool with exactly HOME, PATH, CMUX_QUIET and (when given) CMUX_SOCKET_PASSWORD in
    // its environment, for at most 4 seconds.
    static Outcome run(const QString& executable, const QStringList& arguments,
                       const std::optional<QString>& password);
    static std::optional<CmuxPlace> cmuxLocate(const QString& cli, const QString& tty,
                                               const std::optional<QString>& password);
    // Reads the place out of cmux's "tree --all --json" answer.
    static std::optional<CmuxPlace> cmuxPlace(const QString& treeOutput, const QString& tty);
    static void debugLog(const QStringList& lines);
    static QString describe(const FocusTarget& target);

    // The socket password is a secret: it goes only to a tool at a trusted place, an absolute
    // path whose file and every folder above it belong to root or to us and are writable by no
    // one else. The tool's path comes from another process's environment.
    static bool isTrustedTool(const QString& path);
};
