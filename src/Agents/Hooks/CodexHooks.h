#pragma once

#include "Support/Failure.h"

#include <QString>

// Codex's hooks for the events the notch follows, each running the hook script. They live in
// `~/.codex/hooks.json`, or, when the user keeps hooks in config.toml, as `[[hooks.<Event>]]`
// tables at the end of it (Codex warns when one folder has both). The installer's Codex part
// adds and removes them beside the notify command.
namespace CodexHooks {

// The hook's timeout for a permission request; the hook script gives up its wait before it.
constexpr int permissionTimeout = 600;

QString jsonPath(); // ~/.codex/hooks.json

// config.toml's text: whether the user keeps hooks there in the tables we can add to, and ours
// added to or taken from its end (the text as it was when there is nothing to do).
bool belongInConfig(const QString& config);
bool inConfig(const QString& config);
QString addedToConfig(const QString& config);
QString removedFromConfig(const QString& config);

// hooks.json: ours for every event, added where missing, or every entry of ours taken out.
bool inJson();
Result<void> installJson();
Result<void> uninstallJson();

} // namespace CodexHooks
