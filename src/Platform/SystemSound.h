#pragma once

#include <QString>

#include <functional>

// The alert sounds by name, played from the freedesktop sound theme: "Tink" (an agent needs
// the user, an alert dismissed while others remain) and "Glass" (the first alert queued, the end
// of a focus phase). They play through the installed player (the app's audio output), else the
// sound server's command-line players; where none can play, the log says so.
namespace SystemSound {

// Plays a theme file and says whether it could; main thread.
using Player = std::function<bool(const QString& file)>;
void setPlayer(Player player);

// The theme file a sound name maps to; empty for an unknown name.
QString themeFile(const QString& name);
void play(const QString& name);

} // namespace SystemSound
