#pragma once

#include <QString>

#include <functional>

// The alert sounds by name, played from the freedesktop sound theme: "Tink" (an agent needs
// the user, an alert dismissed while others remain) and "Glass" (the first alert queued, the end
// of a focus phase). They play through the installed player (the app's audio output), else the
// sound server's command-line players; where none can play, the log says so once.
//
// Every sound takes this one way, so a machine without an audio output is found out once: the
// sounds after that are skipped, without a try (or a line in the log), until an output may have
// appeared (outputsChanged) or, where nothing tells, a few minutes have passed.
namespace SystemSound {

enum class Outcome { played,
                     noOutput, // no audio output to play on
                     failed }; // this file couldn't be played; another way may

// Plays a theme file and says how it went; main thread.
using Player = std::function<Outcome(const QString& file)>;
void setPlayer(Player player);

// The theme file a sound name maps to; empty for an unknown name.
QString themeFile(const QString& name);
void play(const QString& name);

// The audio outputs changed: the next sound tries again.
void outputsChanged();
// Whether the last try found no audio output, so sounds are skipped for now.
bool outputMissing();
// Where the time comes from, in milliseconds of a steady clock (tests hold it still).
void setClock(std::function<qint64()> clock);

} // namespace SystemSound
