#pragma once

#include "Support/Failure.h"

#include <QList>
#include <QString>

// Putting the skill document into the agents' configuration folders, shared by
// `brask skill install` and the settings window.
namespace SkillInstall {

// Where the skill document goes: a label for the user and the folder that holds SKILL.md.
struct Target {
    QString label;
    QString folder;
    bool operator==(const Target&) const = default;
};

// The folders of the agents found on this machine, in the order Claude Code, Codex, OpenCode:
// for each agent whose configuration folder exists, that folder plus "skills/halvane-widgets".
// `agent` ("all", "claude", "codex" or "opencode") keeps one of them. Creates nothing.
QList<Target> targets(const QString& agent = QStringLiteral("all"));

// Creates the target's folder with its parents and writes SKILL.md into it atomically,
// replacing an older copy. The failure names the target and what couldn't be done.
Result<void> write(const Target& target);

} // namespace SkillInstall
