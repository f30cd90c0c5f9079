/*
 * Puts two sample command widgets into the user's widgets folder on a first run. seedIfNeeded
 * checks and sets a stored flag, then write() turns each pair of manifest and script constants
 * into a folder with widget.json and run.sh. The manifests name run.sh as their entry, so that
 * name has to stay the same in the constants and in write().
 */
#include "Custom/Examples.h"

#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Support/Settings/CustomWidgetSettings.h"

#include <QDir>
#include <QFileInfo>

namespace Examples {

namespace {

const char* const memoryManifest = R"({
  "title": "Memory",
  "icon": "memorychip",
  "entry": "run.sh",
  "refresh": "5s"
}
)";

// Usage is 100 minus the available share: 4 GB available of 16 gives free=25 and used=75, a
// warning. When awk prints nothing, free falls back to 100 and the bar reads 0. The live activity
// stays null until used passes 85.
const char* const memoryScript = R"SH(#!/bin/zsh
# Example Halvane command widget: prints JSON for a progress bar.
# Any command works. One line of text becomes a big number; `key: value` lines become a grid.
free=$(awk '/^MemTotal:/ {t=$2} /^MemAvailable:/ {a=$2} END {if (t > 0) printf "%d", a * 100 / t}' /proc/meminfo 2>/dev/null)
used=$(( 100 - ${free:-100} ))
if (( used > 85 )); then st=critical; elif (( used > 70 )); then st=warning; else st=ok; fi
live=null
if (( used > 85 )); then live="{\"left\":\"memorychip\",\"right\":\"${used}%\",\"status\":\"critical\"}"; fi
print -r -- "{\"type\":\"progress\",\"label\":\"Memory pressure\",\"value\":${used},\"max\":100,\"status\":\"${st}\",\"liveActivity\":${live}}"
)SH";

const char* const uptimeManifest = R"({
  "title": "Uptime",
  "icon": "clock.arrow.circlepath",
  "entry": "run.sh",
  "refresh": "1m"
}
)";

const char* const uptimeScript = R"SH(#!/bin/zsh
# Example: plain `key: value` lines render as a grid of stats.
echo "Up: $(uptime -p | sed 's/^up //')"
echo "Load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Processes: $(ps -A | wc -l | tr -d ' ')"
echo "Logged in: $(who | wc -l | tr -d ' ')"
)SH";

void write(const QString& name, const QByteArray& manifest, const QByteArray& script)
{
    const QString dir = Paths::widgets() + QLatin1Char('/') + name;
    // exists() follows links and is false for a dangling one, hence the separate isSymLink() test.
    if (QFileInfo::exists(dir) || QFileInfo(dir).isSymLink())
        return; // a user's folder of that name is never touched
    if (!Paths::makePrivateFolder(dir))
        return;
    AtomicFile::write(dir + QStringLiteral("/widget.json"), manifest);
    AtomicFile::write(dir + QStringLiteral("/run.sh"), script, 0755);
}

} // namespace

void seedIfNeeded(Defaults& defaults)
{
    if (defaults.get(Settings::seededExampleWidgets))
        return;
    defaults.set(Settings::seededExampleWidgets, true);
    write(QStringLiteral("memory-pressure"), memoryManifest, memoryScript);
    write(QStringLiteral("uptime"), uptimeManifest, uptimeScript);
}

} // namespace Examples
