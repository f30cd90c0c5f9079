#pragma once

#include "Support/Failure.h"

#include <QString>
#include <QStringList>

// Writes the hook script's command into the configurations of Claude Code, Codex and Cursor,
// tells whether it is there, brings old entries up to date and takes everything out again,
// leaving the user's own entries, comments and order as they were. Every entry it adds is
// recognisable: a command containing `marker`, a top-level Codex notify entry whose command is
// exactly the hook's or the chain script's, the Codex comment lines beginning
// "# Added by Halvane" or "# halvane-original: " that stand right above that entry, and the
// lines of Codex hooks between "# Added by Halvane: Codex's hooks…" and "# End of Halvane's
// Codex hooks." at the end of config.toml.
// A configuration file is copied beside itself with ".halvane-backup" added just before a
// change; a call that changes nothing writes neither. Every call reads the files; kept between
// calls are what each file held before our first change to it (ConfigFile::original), which
// uninstalling writes back byte for byte when the user changed nothing else (or removes the
// file when there was none), and a record of which Claude Code lists it added to were empty
// before, so that uninstalling after the user's own changes leaves those empty lists standing.
class JsonTree;

namespace HookInstaller {

// The text that marks every command this application adds to an agent's configuration.
inline const QString marker = QStringLiteral("brask-hook");

// A hook entry of a JSON configuration (Claude Code's, Cursor's, Codex's hooks.json) that we
// added: an object whose "command" contains `marker`.
bool isOurs(const JsonTree& entry);

struct CodexStatus {
    enum class Kind { installed,
                      notInstalled,
                      conflict };
    Kind kind = Kind::notInstalled;
    QString line; // conflict: another program's notify entry (its lines), trimmed of blanks and tabs

    static CodexStatus installed() { return {Kind::installed, {}}; }
    static CodexStatus notInstalled() { return {Kind::notInstalled, {}}; }
    static CodexStatus conflict(const QString& line) { return {Kind::conflict, line}; }

    // "installed", "notInstalled" or conflict("…") with the line in backslash-escaped quotes.
    QString description() const;

    bool operator==(const CodexStatus&) const = default;
};

// Claude Code (`Paths::claudeSettings()`).
Result<void> installClaude();
Result<void> uninstallClaude();
bool claudeNeedsUpgrade(); // our PermissionRequest entry waits less than 600 s
Result<void> upgradeClaude();
bool claudeInstalled(); // the settings text contains the marker

// Codex (`Paths::codexConfig()`), with the chain script that keeps a notify command of the
// user's own. The status is the notify command's. Installing also adds Codex's hooks for the
// events the notch follows (`~/.codex/hooks.json`, or config.toml's `[[hooks.<Event>]]` tables
// when the user keeps hooks there, between two comment lines of ours); uninstalling takes them
// out again.
CodexStatus codexStatus();
Result<void> installCodex(bool chain);
Result<void> uninstallCodex();
bool codexHooksInstalled();
bool codexHooksNeedUpdate(); // ours are there as an older version wrote them; installing updates them
QString codexHooksFile(); // the file that holds our hooks, or would
// Codex runs new or changed hooks only once the user has trusted them in its own screen.
inline const QString codexTrustNote
    = QStringLiteral("Codex runs the new hooks once you trust them in its “Hooks need review” screen.");
// Whether our notify entry runs the chain script, that is, a notify command of the user's first.
bool codexChained();
QString chainScriptPath();
QString codexLine(); // our notify line

// Cursor (`~/.cursor/hooks.json`).
bool cursorAvailable();
bool cursorInstalled();
Result<void> installCursor();
Result<void> uninstallCursor();
QString cursorHooksPath();

// Makes the data folders and writes the hook script, as every install does first.
void installScript();

// A word for /bin/sh and zsh: in single quotes, each ' written as '\''.
QString shellQuoted(const QString& word);

// Codex text helpers, exposed for their tests. `parseStringArray` reads the arguments of one
// `notify = [...]` entry.
Result<QStringList> parseStringArray(const QString& line);
QByteArray chainScript(const QStringList& original);

} // namespace HookInstaller
