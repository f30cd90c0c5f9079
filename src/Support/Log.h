#pragma once

#include <QString>

// The one way background failures reach the system log: a line "Halvane: …" on standard error.
// Never pass a secret in here.
namespace Log {

void line(const QString& text);

// Same, but at most `perMinute` lines per `key` are written each minute, so a flood
// (a broken file seen on every tick) can't fill the journal.
void limited(const QString& key, const QString& text, int perMinute = 5);

// Same, but only the first line per `key` in the life of the process: for a fact about the
// machine (no sound player, no audio device) that stays true until the app restarts.
void once(const QString& key, const QString& text);

} // namespace Log
