/*
 * Keeps the text of a JavaScript module and puts it on disk, brings it up to date or takes it
 * away. The three path functions build on one another and ask the environment and the disk afresh
 * on each call. install() tells ConfigFile which folder was missing before it writes, and
 * uninstall() reads that record to decide which folders may go as well. source() is the one text
 * that both writing and comparing use.
 */
#include "Agents/Hooks/OpenCodePlugin.h"

#include "Agents/Hooks/ConfigFile.h"
#include "Support/AtomicFile.h"
#include "Support/AtomicFileRead.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace OpenCodePlugin {

namespace {

// The raw string opens right before the script's first `//` and closes after its last line feed,
// so nothing is added at either end. Only `)JS"` ends it; quotes, backslashes and parentheses can
// be written as they are. The script writes each event under a hidden `.tmp` name and then renames
// it, so a reader looking for `.json` names never meets half a file. Any change here, even to a
// script comment, makes refreshIfInstalled() replace installed copies.
constexpr char module[] = R"JS(// Halvane for OpenCode: tells the notch what OpenCode is doing (working, needs approval,
// asked a question, your turn) and the session title.
// Installed by Halvane. Writes small JSON files to ~/.halvane/events, does nothing when
// Halvane isn't running and never throws into OpenCode.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const ROOT = path.join(os.homedir(), ".halvane");
const EVENTS = path.join(ROOT, "events");

const FORWARDED = new Set([
  "session.created", "session.updated", "session.deleted", "session.status", "session.idle",
  "session.error", "session.execution.interrupted", "permission.asked", "permission.replied",
  "question.asked", "question.replied", "question.rejected",
]);

// A sub-agent's session shows as the session it works for. Only its session.created and
// session.updated events name that parent; its other events carry its own id alone, so each
// child is remembered with its top-level session. Its requests are asked on the parent's row;
// its status and tools are the parent's work already.
const parents = new Map();
const FOLDED = new Set([
  "permission.asked", "permission.replied", "question.asked", "question.replied", "question.rejected",
]);

let counter = 0;
let lastToolReport = 0;

// Halvane runs when app.pid names a live process whose executable is the one that wrote
// app-path, so a stale pid taken over by another program doesn't count. Where /proc can't be
// read, alive is enough.
function running() {
  let pid;
  try {
    const text = fs.readFileSync(path.join(ROOT, "app.pid"), "utf8");
    if (!/^[0-9]+$/.test(text)) return false;
    pid = Number(text);
    if (pid <= 0) return false;
    process.kill(pid, 0);
  } catch {
    return false;
  }
  let exe;
  try {
    exe = fs.readlinkSync(`/proc/${pid}/exe`).replace(/ \(deleted\)$/, "");
  } catch {
    return true;
  }
  try {
    return exe === fs.readFileSync(path.join(ROOT, "app-path"), "utf8");
  } catch {
    return false;
  }
}

// Only what the notch shows; never message contents.
function pick(type, p) {
  const info = p.info;
  let permission = typeof p.permission === "string" ? p.permission : undefined;
  if (permission === undefined) permission = p.permission?.type ?? p.type ?? p.tool;
  return {
    type,
    sessionID: p.sessionID ?? info?.id,
    status: p.status?.type ?? (typeof p.status === "string" ? p.status : undefined),
    info: info ? { id: info.id, title: info.title, parentID: info.parentID, directory: info.directory } : undefined,
    permission,
    patterns: p.patterns ?? p.pattern ?? p.permission?.pattern,
    question: p.questions?.[0]?.question ?? p.question,
    tool: p.part?.tool,
  };
}

function remember(type, info) {
  if (typeof info?.id !== "string") return;
  if (type === "session.deleted") {
    parents.delete(info.id);
  } else if (typeof info.parentID === "string" && info.parentID) {
    parents.set(info.id, parents.get(info.parentID) ?? info.parentID);
  }
}

// The properties to send for a child's event, or undefined to drop it. Events with the
// session's info name the parent themselves.
function route(type, p) {
  const parent = parents.get(p.sessionID ?? p.info?.id);
  if (parent === undefined || p.info) return p;
  return FOLDED.has(type) ? { ...p, sessionID: parent } : undefined;
}

// An agent the Widget Studio runs is not a session of its own.
const STUDIO = process.env.HALVANE_STUDIO === "1";

function send(type, properties, directory) {
  if (STUDIO || !running()) return;
  try {
    fs.mkdirSync(EVENTS, { recursive: true, mode: 0o700 });
    counter = (counter + 1) % 1000000;
    const name = `${Date.now()}${String(counter).padStart(6, "0")}-${process.pid}`;
    const body = JSON.stringify({
      agent: "opencode",
      pid: process.pid,
      directory,
      payload: pick(type, properties ?? {}),
    });
    const temp = path.join(EVENTS, `.${name}.tmp`);
    fs.writeFileSync(temp, body, { mode: 0o600 });
    fs.renameSync(temp, path.join(EVENTS, `${name}.json`));
  } catch {}
}

export const HalvanePlugin = async (context) => {
  let directory = context?.directory;
  if (!directory) {
    try {
      directory = process.cwd();
    } catch {}
  }
  return {
    event: async ({ event } = {}) => {
      try {
        const type = event?.type;
        if (!type) return;
        if (FORWARDED.has(type)) {
          const properties = event.properties ?? {};
          remember(type, properties.info);
          const routed = route(type, properties);
          if (routed) send(type, routed, directory);
          return;
        }
        const part = event.properties?.part;
        if (type !== "message.part.updated" || part?.type !== "tool" || part.state?.status !== "running") return;
        if (parents.has(part.sessionID)) return;
        const now = Date.now();
        if (now - lastToolReport <= 1000) return;
        lastToolReport = now;
        send("tool.running", { sessionID: part.sessionID, part }, directory);
      } catch {}
    },
  };
};
)JS";

} // namespace

const QByteArray& source()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The length is found by the terminating zero, so the script can't contain a zero byte.
    static const QByteArray text(module);
    return text;
}

QString configDir()
{
    // A variable that is set but empty counts as unset. This one is taken as the whole path, while
    // the XDG folder gets a subfolder: `/x` becomes `/x/opencode`.
    if (const QString dir = qEnvironmentVariable("OPENCODE_CONFIG_DIR"); !dir.isEmpty())
        return dir;
    if (const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME"); !xdg.isEmpty())
        return xdg + QStringLiteral("/opencode");
    return Paths::home() + QStringLiteral("/.config/opencode");
}

QString pluginDir()
{
    const QString config = configDir();
    const QString plural = config + QStringLiteral("/plugins");
    const QString singular = config + QStringLiteral("/plugin");
    // With both folders or neither, the plural one wins. A plain file called `plugin` doesn't
    // count as a folder.
    if (QFileInfo(singular).isDir() && !QFileInfo::exists(plural))
        return singular;
    return plural;
}

QString pluginFile() { return pluginDir() + QStringLiteral("/halvane.js"); }

Result<void> install()
{
    // The folders an install makes go again with the plug-in: the outermost that is missing is
    // remembered as having been no folder.
    const QString dir = pluginDir();
    // Only when the module is absent: on a repeated install the folders already exist, and the
    // record made the first time must survive. This has to come before the write, which creates
    // the folders.
    if (!QFileInfo::exists(pluginFile())) {
        // Both old records go first, so one left from an earlier install can't lead uninstall() to
        // remove a folder that has since been made by someone else.
        ConfigFile::forgetOriginal(dir);
        ConfigFile::forgetOriginal(configDir());
        // When this folder is missing the one inside it is too, so one record stands for both.
        if (!QFileInfo::exists(configDir()))
            ConfigFile::rememberOriginal(configDir(), std::nullopt);
        else if (!QFileInfo::exists(dir))
            ConfigFile::rememberOriginal(dir, std::nullopt);
    }
    return ConfigFile::write(pluginFile(), source());
}

Result<void> uninstall()
{
    const QString file = pluginFile();
    // exists() follows links and is false for a link whose target is gone; the first test lets
    // such a link be removed too.
    if (!QFileInfo(file).isSymLink() && !QFileInfo::exists(file))
        return {};
    // Cleared so that an error number from some earlier call isn't taken for the cause of this
    // failure.
    errno = 0;
    if (!QFile::remove(file))
        return std::unexpected(ConfigFile::failure(QStringLiteral("remove"), file));
    // Both paths are worked out before the loop starts removing folders, which could change
    // pluginDir()'s answer.
    for (const QString& made : {pluginDir(), configDir()}) {
        const auto kept = ConfigFile::original(made);
        if (!kept)
            continue;
        // The record is used once, whether or not the folder can then be removed.
        ConfigFile::forgetOriginal(made);
        // The outer optional says whether there is a record, the inner one whether something stood
        // there before. An empty inner one means the install made the folder. For the
        // configuration folder, the plug-in folder inside has to go first, since rmdir() refuses a
        // folder that isn't empty.
        if (!*kept) {
            QDir().rmdir(pluginDir()); // only when empty: anything of the user's in it stays
            if (made == configDir())
                QDir().rmdir(made);
        }
    }
    return {};
}

void refreshIfInstalled()
{
    const QString file = pluginFile();
    // A module that was removed stays removed.
    if (!QFileInfo::exists(file))
        return;
    // Read no further than ours: a longer file isn't ours, and is replaced.
    const auto installed = AtomicFile::read(file, source().size());
    // A failed read counts as a difference, so the file is then written again.
    if (installed && *installed == source())
        return;
    (void)ConfigFile::write(file, source());
}

} // namespace OpenCodePlugin
