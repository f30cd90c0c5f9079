#pragma once

#include "Agents/AgentSetup.h"

// The hook installers as on a machine where every hook is in place, so the Agents tab offers no
// install; renders of the tab don't depend on the test machine's files.
struct SetUpAgents final : AgentSetup {
    bool claudeHooks() const override { return true; }
    QString codexStatus() const override { return QStringLiteral("installed"); }
    bool openCodeInstalled() const override { return true; }
    bool openCodeFolderExists() const override { return false; }
    bool claudeNeedsUpgrade() const override { return false; }
};
