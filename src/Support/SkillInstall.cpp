/*
 * Looks for agents' configuration folders on disk and turns those it finds into targets, which
 * write() then fills one at a time. The two steps share no state: a Target carries all that
 * write() needs about the destination.
 */
#include "Support/SkillInstall.h"

#include "Support/SkillContent.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace SkillInstall {

namespace {

const QString skillFolder = QStringLiteral("skills/halvane-widgets");

// OpenCode's configuration folder, as OpenCode itself finds it.
QString openCodeConfigDir()
{
    const QString configured = qEnvironmentVariable("OPENCODE_CONFIG_DIR");
    // A variable set to an empty string counts as unset. With only XDG_CONFIG_HOME=/x set, the
    // result is /x/opencode.
    if (!configured.isEmpty())
        return configured;
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty())
        return xdg + QStringLiteral("/opencode");
    return Paths::home() + QStringLiteral("/.config/opencode");
}

// Follows symbolic links, so a linked configuration folder counts too.
bool isFolder(const QString& path) { return QFileInfo(path).isDir(); }

} // namespace

QList<Target> targets(const QString& agent)
{
    const bool all = agent == QLatin1String("all");
    QList<Target> found;
    if (all || agent == QLatin1String("claude")) {
        for (const QString& dir : Paths::claudeDirs()) {
            if (isFolder(dir)) {
                found.append({QStringLiteral("Claude Code"), dir + QLatin1Char('/') + skillFolder});
                // The first existing folder wins, so Claude Code gives at most one target.
                break;
            }
        }
    }
    if ((all || agent == QLatin1String("codex")) && isFolder(Paths::codexHome()))
        found.append({QStringLiteral("Codex"), Paths::codexHome() + QLatin1Char('/') + skillFolder});
    const QString openCode = openCodeConfigDir();
    if ((all || agent == QLatin1String("opencode")) && isFolder(openCode))
        found.append({QStringLiteral("OpenCode"), openCode + QLatin1Char('/') + skillFolder});
    // Empty both when no folder exists and when `agent` is an unknown word.
    return found;
}

Result<void> write(const Target& target)
{
    const QString file = target.folder + QStringLiteral("/SKILL.md");
    // The folder must exist before the file can be written into it.
    if (!Paths::makePrivateFolder(target.folder))
        return ::fail(target.label + QStringLiteral(": couldn't create the folder ") + target.folder);
    if (!AtomicFile::write(file, SkillContent::markdown()))
        return ::fail(target.label + QStringLiteral(": couldn't write ") + file);
    return {};
}

} // namespace SkillInstall
