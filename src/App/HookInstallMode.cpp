#include "App/HookInstallMode.h"

#include "Agents/Hooks/HookInstaller.h"
#include "Agents/Hooks/HookScript.h"
#include "Agents/Hooks/OpenCodePlugin.h"
#include "Support/Paths.h"

#include <QFileInfo>

#include <cstdio>

namespace HookInstallMode {

namespace {

void say(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int failed(const Failure& failure)
{
    std::fputs(("error: " + failure.message + u'\n').toUtf8().constData(), stderr);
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

} // namespace

int run(const EntryMode::HookRequest& request)
{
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
        const auto done = request.install ? HookInstaller::installCodex(request.chain) : HookInstaller::uninstallCodex();
        if (!done)
            return failed(done.error());
        say(QStringLiteral("Codex: %1 (%2)").arg(HookInstaller::codexStatus().description(), Paths::codexConfig()));
        const bool hooks = HookInstaller::codexHooksInstalled();
        say(QStringLiteral("Codex hooks: %1 (%2)").arg(installedWord(hooks), HookInstaller::codexHooksFile()));
        if (request.install && hooks)
            say(QStringLiteral("  ") + HookInstaller::codexTrustNote);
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
