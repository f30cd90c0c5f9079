/*
 * Holds a fixed table of known applications and searches it by bundle id, window class or
 * executable name. Each search walks the rows in order and returns a copy of the first match, or
 * nothing, so row order decides if two rows share a value.
 */
#include "Platform/Apps/AppIds.h"

namespace AppIds {

// Rows are filled by position, so the fields of App and these values must keep the same order; the
// last two are terminal and editor. Visual Studio Code sets both, Cursor only editor. Rows with
// three empty lists, iTerm and cmux, can be found by forBundle() alone.
const QList<App>& all()
{
    // The hosts the agent monitor names first, then the Linux terminals that set no
    // TERM_PROGRAM of their own. "Terminal" stands for the desktop's own terminal.
    static const QList<App> table{
        {"com.apple.Terminal", "Terminal", {"org.gnome.Terminal"}, {"gnome-terminal-server", "gnome-terminal"}, {"gnome-terminal-server"}, true, false},
        {"com.googlecode.iterm2", "iTerm", {}, {}, {}, true, false},
        {"com.mitchellh.ghostty", "Ghostty", {"com.mitchellh.ghostty"}, {"com.mitchellh.ghostty", "ghostty"}, {"ghostty"}, true, false},
        {"dev.warp.Warp-Stable", "Warp", {"dev.warp.Warp"}, {"dev.warp.Warp", "warp"}, {"warp", "warp-terminal"}, true, false},
        {"com.microsoft.VSCode", "Visual Studio Code", {"code", "code-oss", "codium"}, {"code", "code - oss", "vscodium"}, {"code", "code-oss", "codium"}, true, true},
        {"com.github.wez.wezterm", "WezTerm", {"org.wezfurlong.wezterm"}, {"org.wezfurlong.wezterm"}, {"wezterm-gui"}, true, false},
        {"dev.zed.Zed", "Zed", {"dev.zed.Zed", "zed"}, {"dev.zed.zed", "zed"}, {"zed", "zed-editor", "zeditor"}, true, true},
        {"org.kde.konsole", "Konsole", {"org.kde.konsole"}, {"konsole"}, {"konsole"}, true, false},
        {"net.kovidgoyal.kitty", "kitty", {"kitty"}, {"kitty"}, {"kitty"}, true, false},
        {"org.alacritty.Alacritty", "Alacritty", {"Alacritty", "alacritty"}, {"alacritty"}, {"alacritty"}, true, false},
        {"org.invisible-island.xterm", "XTerm", {"debian-xterm", "xterm"}, {"xterm"}, {"xterm"}, true, false},
        {"com.todesktop.230313mzl4w4u92", "Cursor", {"cursor"}, {"cursor"}, {"cursor"}, false, true},
        {"com.exafunction.windsurf", "Windsurf", {"windsurf"}, {"windsurf"}, {"windsurf"}, false, true},
        {"com.anthropic.claudefordesktop", "Claude", {"claude-desktop", "Claude"}, {"claude"}, {"claude-desktop"}, false, false},
        {"com.openai.codex", "Codex", {"codex-desktop"}, {"codex"}, {}, false, false},
        {"com.openai.chat", "ChatGPT", {"chatgpt"}, {"chatgpt"}, {}, false, false},
        {"ai.opencode.desktop", "OpenCode", {"ai.opencode.desktop", "opencode-desktop", "OpenCode"}, {"opencode"}, {"opencode-desktop"}, false, false},
        {"com.cmuxterm.app", "cmux", {}, {}, {}, true, false},
    };
    return table;
}

std::optional<App> forBundle(const QString& bundleId)
{
    for (const App& app : all())
        if (app.bundleId == bundleId)
            return app;
    return std::nullopt;
}

std::optional<App> forWindowClass(const QString& instance, const QString& className)
{
    // Either string may match, in any case: the class "Code" finds "code" and so Visual Studio
    // Code. No listed value is empty, so a window with two empty strings matches no row.
    for (const App& app : all())
        for (const QString& value : app.wmClasses)
            if (value.compare(instance, Qt::CaseInsensitive) == 0 || value.compare(className, Qt::CaseInsensitive) == 0)
                return app;
    return std::nullopt;
}

std::optional<App> forExecutable(const QString& fileName)
{
    // An exact comparison with the bare file name: "zed-editor" finds Zed, while
    // "/usr/bin/zed-editor" or "Zed-Editor" finds nothing.
    for (const App& app : all())
        if (app.executables.contains(fileName))
            return app;
    return std::nullopt;
}

} // namespace AppIds
