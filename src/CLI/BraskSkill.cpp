#include "CLI/BraskCLI.h"

#include "CLI/SkillContent.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace BraskCLI {

namespace {

const QString skillFolder = QStringLiteral("skills/halvane-widgets");

// OpenCode's configuration folder, as OpenCode itself finds it.
QString openCodeConfigDir()
{
    const QString configured = qEnvironmentVariable("OPENCODE_CONFIG_DIR");
    if (!configured.isEmpty())
        return configured;
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty())
        return xdg + QStringLiteral("/opencode");
    return Paths::home() + QStringLiteral("/.config/opencode");
}

bool isFolder(const QString& path) { return QFileInfo(path).isDir(); }

int install(const Args& args)
{
    const QList<SkillTarget> targets = skillTargets(args);
    if (targets.isEmpty()) {
        fail(QStringLiteral("No agent config folders found. Use --dir DIR to install somewhere specific."));
        return 1;
    }
    int status = 0;
    for (const SkillTarget& target : targets) {
        const QString file = target.folder + QStringLiteral("/SKILL.md");
        if (!QDir().mkpath(target.folder)) {
            fail(target.label + QStringLiteral(": couldn't create the folder ") + target.folder);
            status = 1;
        } else if (!AtomicFile::write(file, SkillContent::markdown())) {
            fail(target.label + QStringLiteral(": couldn't write ") + file);
            status = 1;
        } else {
            print(QStringLiteral("✓ ") + target.label + QStringLiteral(": ") + file);
        }
    }
    return status;
}

int uninstall(const Args& args)
{
    int status = 0;
    for (const SkillTarget& target : skillTargets(args)) {
        if (!isFolder(target.folder))
            continue;
        // A skill folder linked in from elsewhere (a dotfiles checkout) loses the link, never
        // what the link points to.
        const bool removed = QFileInfo(target.folder).isSymLink() ? QFile::remove(target.folder)
                                                                  : QDir(target.folder).removeRecursively();
        if (removed) {
            print(QStringLiteral("removed ") + target.label + QStringLiteral(": ") + target.folder);
        } else {
            fail(target.label + QStringLiteral(": couldn't remove ") + target.folder);
            status = 1;
        }
    }
    return status;
}

} // namespace

QList<SkillTarget> skillTargets(const Args& args)
{
    if (const auto dir = args.option(QStringLiteral("dir"))) {
        const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(expandTilde(*dir)));
        return {{QStringLiteral("custom"), folder + QStringLiteral("/halvane-widgets")}};
    }

    const QString agent = args.option(QStringLiteral("agent")).value_or(QStringLiteral("all"));
    const bool all = agent == QLatin1String("all");
    QList<SkillTarget> targets;
    if (all || agent == QLatin1String("claude")) {
        for (const QString& dir : Paths::claudeDirs()) {
            if (isFolder(dir)) {
                targets.append({QStringLiteral("Claude Code"), dir + QLatin1Char('/') + skillFolder});
                break;
            }
        }
    }
    if ((all || agent == QLatin1String("codex")) && isFolder(Paths::codexHome()))
        targets.append({QStringLiteral("Codex"), Paths::codexHome() + QLatin1Char('/') + skillFolder});
    const QString openCode = openCodeConfigDir();
    if ((all || agent == QLatin1String("opencode")) && isFolder(openCode))
        targets.append({QStringLiteral("OpenCode"), openCode + QLatin1Char('/') + skillFolder});
    return targets;
}

int skill(const Args& args)
{
    Paths::writeSkill(SkillContent::markdown());
    const QString word = args.positional.value(0, QStringLiteral("path"));
    if (word == QLatin1String("path")) {
        print(Paths::skillFile());
        return 0;
    }
    if (word == QLatin1String("show") || word == QLatin1String("cat")) {
        print(QString::fromUtf8(SkillContent::markdown()));
        return 0;
    }
    if (word == QLatin1String("install"))
        return install(args);
    if (word == QLatin1String("uninstall"))
        return uninstall(args);
    fail(QStringLiteral("Usage: brask skill path|show|install|uninstall"));
    return 2;
}

} // namespace BraskCLI
