#pragma once

#include <QByteArray>

// The guide coding agents follow to build Halvane widgets (Markdown, UTF-8, no final newline).
// The app writes it to ~/.halvane/skill/SKILL.md; `brask skill` installs it into agents' folders.
namespace SkillContent {

const QByteArray& markdown();

} // namespace SkillContent
