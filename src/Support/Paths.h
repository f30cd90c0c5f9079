#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The one table of Halvane's folders and files. Everything lives in ~/.halvane except the
// coding agents' own configuration files, which environment variables can move.
// Every operation is best effort: failures are swallowed and the caller carries on.
namespace Paths {

// Stored paths: computed once per process on first use.
const QString& home();
const QString& root(); // ~/.halvane
const QString& events(); // root/events: the event spool
const QString& bin(); // root/bin
const QString& hook(); // bin/brask-hook
const QString& widgets(); // root/widgets
const QString& widgetState(); // root/state
const QString& pidFile(); // root/app.pid
const QString& skillFile(); // root/skill/SKILL.md
const QString& answers(); // root/answers
const QString& answerFlag(); // root/answer-from-notch
const QString& braskShim(); // bin/brask
const QString& appPathFile(); // root/app-path
const QString& clipboard(); // root/clipboard.json
const QString& tmp(); // root/tmp: our own scratch files (0700, so no one else can plant a link there)
const QString& shortcuts(); // root/shortcuts: the user's scripts the focus timer may run

// Computed paths: the environment is read on every call.
QString claudeSettings();
QString codexHome();
QString codexConfig();
QStringList claudeDirs();

// The exact text of the `brask` shim.
const QByteArray& shimText();

// Makes the data folder the user's alone, whatever the umask, at every start: ~/.halvane is
// 0700, nothing in it nor in the settings folder can be written by others (bits that allow it
// are taken away), and anything in them that belongs to another user is refused: the sentence
// returned names it and says what to do, and the caller stops before using the folder.
std::optional<QString> claim();
// Makes `path` and any folders missing on its way, each new one 0700 whatever the umask; true
// when `path` is a folder at the end.
bool makePrivateFolder(const QString& path);
// Who `uid` is, to finish a sentence: "root", "the user alice".
QString ownerName(uint uid);
// The settings folder ($XDG_CONFIG_HOME/halvane).
QString configFolder();

void ensureDirectories();
// Creates root and tmp (0700) when missing, and keeps tmp at 0700.
void ensureTmp();
void prepare();
void ensurePid();
void clearPid();
void writeSkill(const QByteArray& markdown);
std::optional<QString> installBrask();
void setAnswerFromNotch(bool on);

// The resolved path of the running executable (from /proc/self/exe, never argv[0] or a link),
// with a trailing " (deleted)" removed as after a rebuild.
QString executablePath();

} // namespace Paths
