/*
 * Writes the skill document, then prints its path or text, or puts copies in the agents' folders
 * or takes them away. skill() reads the subcommand; install and uninstall both get their folders
 * from skillTargets, so --dir and --agent mean the same to both. Each goes through its whole list
 * of targets and returns the status at the end.
 */
#include "CLI/BraskCLI.h"

#include "Support/SkillContent.h"
#include "Support/SkillInstall.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace BraskCLI {

namespace {

// Follows symbolic links: a link to a folder counts as one, a dangling link doesn't.
bool isFolder(const QString& path) { return QFileInfo(path).isDir(); }

int install(const Args& args)
{
    const QList<SkillTarget> targets = skillTargets(args);
    if (targets.isEmpty()) {
        BraskCLI::fail(QStringLiteral("No agent config folders found. Use --dir DIR to install somewhere specific."));
        return 1;
    }
    // A failed target doesn't end the loop: if the second of three fails, the third is still
    // written and the status is 1.
    int status = 0;
    for (const SkillTarget& target : targets) {
        if (const Result<void> written = SkillInstall::write({target.label, target.folder}); !written) {
            BraskCLI::fail(written.error().message);
            status = 1;
        } else {
            print(QStringLiteral("✓ ") + target.label + QStringLiteral(": ") + target.folder + QStringLiteral("/SKILL.md"));
        }
    }
    return status;
}

int uninstall(const Args& args)
{
    int status = 0;
    for (const SkillTarget& target : skillTargets(args)) {
        // A target without a folder is passed over silently, so an uninstall that finds none
        // prints nothing and returns 0.
        if (!isFolder(target.folder))
            continue;
        // A skill folder linked in from elsewhere (a dotfiles checkout) loses the link, never
        // what the link points to.
        const bool removed = QFileInfo(target.folder).isSymLink() ? QFile::remove(target.folder)
                                                                  : QDir(target.folder).removeRecursively();
        if (removed) {
            print(QStringLiteral("removed ") + target.label + QStringLiteral(": ") + target.folder);
        } else {
            BraskCLI::fail(target.label + QStringLiteral(": couldn't remove ") + target.folder);
            status = 1;
        }
    }
    return status;
}

} // namespace

QList<SkillTarget> skillTargets(const Args& args)
{
    // --dir wins, and --agent is then not read.
    if (const auto dir = args.option(QStringLiteral("dir"))) {
        const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(expandTilde(*dir)));
        // The added subfolder keeps uninstall away from the folder the user named: `--dir ~/x`
        // removes only ~/x/halvane-widgets.
        return {{QStringLiteral("custom"), folder + QStringLiteral("/halvane-widgets")}};
    }

    QList<SkillTarget> targets;
    for (const SkillInstall::Target& target :
         SkillInstall::targets(args.option(QStringLiteral("agent")).value_or(QStringLiteral("all"))))
        targets.append({target.label, target.folder});
    return targets;
}

int skill(const Args& args)
{
    Paths::writeSkill(SkillContent::markdown());
    // A bare `brask skill` acts as `brask skill path`.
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
    BraskCLI::fail(QStringLiteral("Usage: brask skill path|show|install|uninstall"));
    return 2;
}

} // namespace BraskCLI
