#include "App/HookInstallMode.h"

#include "Agents/Hooks/HookInstaller.h"
#include "Agents/Hooks/HookScript.h"
#include "Agents/Hooks/OpenCodePlugin.h"
#include "Support/Paths.h"
#include "Support/VisibleText.h"

#include <QFileInfo>

#include <cstdio>

namespace HookInstallMode {

namespace {

// The lines name the agents' files and quote their entries, which others wrote: a control
// character there shows as its mark rather than acting on the terminal.
void say(const QString& line)
{
    std::fputs((VisibleText::shown(line, VisibleText::Lines::kept) + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int failed(const Failure& failure)
{
    std::fputs((VisibleText::shown("error: " + failure.message, VisibleText::Lines::kept) + u'\n').toUtf8().constData(), stderr);
    return 1;
}

QString installedWord(bool installed) { return installed ? QStringLiteral("installed") : QStringLiteral("not installed"); }

// A path under the home folder as "~/…".
QString homeShort(const QString& path)
{
    const QString home = Paths::home();
    if (!home.isEmpty() && path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

// Codex's notify command and hooks put in, and where they are.
Result<void> installCodex(bool chain)
{
    if (auto done = HookInstaller::installCodex(chain); !done)
        return done;
    say(QStringLiteral("Codex: %1 (%2)").arg(HookInstaller::codexStatus().description(), Paths::codexConfig()));
    const bool hooks = HookInstaller::codexHooksInstalled();
    say(QStringLiteral("Codex hooks: %1 (%2)").arg(installedWord(hooks), HookInstaller::codexHooksFile()));
    if (hooks)
        say(QStringLiteral("  ") + HookInstaller::codexTrustNote);
    return {};
}

// Codex's notify command and hooks taken out, said in one line: what of ours went and from
// where, and whether a notify command that isn't ours stays.
Result<void> uninstallCodex()
{
    const bool notify = HookInstaller::codexStatus() == HookInstaller::CodexStatus::installed();
    const bool hooks = HookInstaller::codexHooksInstalled();
    QStringList files{Paths::codexConfig()};
    if (hooks && HookInstaller::codexHooksFile() != Paths::codexConfig())
        files << HookInstaller::codexHooksFile();
    if (auto done = HookInstaller::uninstallCodex(); !done)
        return done;
    const QString what = notify && hooks ? QStringLiteral("notify command and hooks")
        : notify                         ? QStringLiteral("notify command")
                                         : QStringLiteral("hooks");
    QString line = notify || hooks ? QStringLiteral("Codex: removed Halvane's %1 (%2)").arg(what, files.join(QStringLiteral(", ")))
                                   : QStringLiteral("Codex: not installed (%1)").arg(Paths::codexConfig());
    if (HookInstaller::codexStatus().kind == HookInstaller::CodexStatus::Kind::conflict)
        line += QStringLiteral(". A notify command that isn't Halvane's stays in place.");
    say(line);
    return {};
}

} // namespace

int run(const EntryMode::HookRequest& request)
{
    if (const auto refused = Paths::claim())
        return failed(Failure{*refused});
    Paths::ensureDirectories();
    HookScript::install();
    const QString& target = request.target;
    const bool all = target == QLatin1String("all");

    if (all || target == QLatin1String("claude")) {
        const auto done = request.install ? HookInstaller::installClaude() : HookInstaller::uninstallClaude();
        if (!done)
            return failed(done.error());
        say(QStringLiteral("Claude Code: %1 (%2)")
                .arg(installedWord(HookInstaller::claudeInstalled()), Paths::claudeSettings()));
    }
    if (all || target == QLatin1String("codex")) {
        const auto done = request.install ? installCodex(request.chain) : uninstallCodex();
        if (!done)
            return failed(done.error());
    }
    if (!all && target != QLatin1String("opencode"))
        return 0;
    if (all && !QFileInfo::exists(OpenCodePlugin::configDir())) {
        // Nothing to put the plug-in in: said, so the user knows OpenCode was looked at.
        say(QStringLiteral("OpenCode: not installed (no %1)").arg(homeShort(OpenCodePlugin::configDir())));
        return 0;
    }
    const auto done = request.install ? OpenCodePlugin::install() : OpenCodePlugin::uninstall();
    if (!done)
        return failed(done.error());
    const QString file = OpenCodePlugin::pluginFile();
    say(QStringLiteral("OpenCode: %1 (%2)").arg(installedWord(QFileInfo::exists(file)), file));
    return 0;
}

} // namespace HookInstallMode
