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
// The longest Codex lets a SessionEnd hook run, in seconds: it cuts a longer timeout to this and
// warns about it in every session.
constexpr int sessionEndLimit = 3;

QString jsonPath(); // ~/.codex/hooks.json

// config.toml's text: whether the user keeps hooks there in the tables we can add to, and ours
// added to or taken from its end (the text as it was when there is nothing to do).
// Adding ours brings a block an older version wrote up to date where it stands.
bool belongInConfig(const QString& config);
bool inConfig(const QString& config);
bool staleInConfig(const QString& config); // ours are there, as an older version wrote them
QString addedToConfig(const QString& config);
QString removedFromConfig(const QString& config);

// hooks.json: ours for every event, added where missing and brought up to date where an older
// version wrote them, or every entry of ours taken out.
bool inJson();
bool staleInJson(); // an entry of ours has another timeout than this version gives it
Result<void> installJson();
Result<void> uninstallJson();

} // namespace CodexHooks
