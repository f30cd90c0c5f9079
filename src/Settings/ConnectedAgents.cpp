/*
 * Fills one flag per agent, from the installer for three and from the mere existence of the
 * plug-in file for OpenCode; count() then adds the flags up.
 */
#include "Settings/ConnectedAgents.h"

#include "Agents/Hooks/HookInstaller.h"
#include "Agents/Hooks/OpenCodePlugin.h"

#include <QFileInfo>

namespace ConnectedAgents {

Checks check()
{
    Checks checks;
    checks.claude = HookInstaller::claudeInstalled();
    checks.codex = HookInstaller::codexStatus().kind == HookInstaller::CodexStatus::Kind::installed;
    checks.openCode = QFileInfo::exists(OpenCodePlugin::pluginFile());
    checks.cursor = HookInstaller::cursorInstalled();
    return checks;
}

int count() { return check().count(); }

} // namespace ConnectedAgents
