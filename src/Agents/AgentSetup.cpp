/*
 * Puts the state and installation of the agents' hooks and plugin into plain booleans and strings.
 * Nothing is kept here: each question goes to the installer or the file system again, so an answer
 * reflects the moment of the call. The install and upgrade calls return an empty string on success
 * and the error's message on failure.
 */
#include "Agents/AgentSetup.h"

#include "Agents/Hooks/HookInstaller.h"
#include "Agents/Hooks/OpenCodePlugin.h"

#include <QFileInfo>

namespace {

// error() may only be read when the result failed, so the test comes first.
QString errorOf(const Result<void>& result) { return result ? QString() : result.error().message; }

} // namespace

bool AgentSetup::claudeHooks() const { return HookInstaller::claudeInstalled(); }

QString AgentSetup::codexStatus() const
{
    switch (HookInstaller::codexStatus().kind) {
    case HookInstaller::CodexStatus::Kind::installed: return QStringLiteral("installed");
    case HookInstaller::CodexStatus::Kind::conflict: return QStringLiteral("conflict");
    // Shares the return after the switch, which also gives a value for a kind without a case.
    case HookInstaller::CodexStatus::Kind::notInstalled: break;
    }
    return QStringLiteral("notInstalled");
}

// Only the file's existence is tested, not its content, so an outdated plugin file counts as
// installed too.
bool AgentSetup::openCodeInstalled() const { return QFileInfo::exists(OpenCodePlugin::pluginFile()); }

bool AgentSetup::openCodeFolderExists() const { return QFileInfo::exists(OpenCodePlugin::configDir()); }

bool AgentSetup::claudeNeedsUpgrade() const { return HookInstaller::claudeNeedsUpgrade(); }

QString AgentSetup::installClaude() { return errorOf(HookInstaller::installClaude()); }

QString AgentSetup::installCodex() { return errorOf(HookInstaller::installCodex(true)); }

QString AgentSetup::installOpenCode() { return errorOf(OpenCodePlugin::install()); }

QString AgentSetup::upgradeClaude() { return errorOf(HookInstaller::upgradeClaude()); }
