#pragma once

#include <QString>

// The alert sounds by name, played from the freedesktop sound theme: "Tink" (an agent needs
// the user, an alert dismissed while others remain) and "Glass" (the first alert queued).
// Silent where no sound player or theme file exists.
namespace SystemSound {

// The theme file a sound name maps to; empty for an unknown name.
QString themeFile(const QString& name);
void play(const QString& name);

} // namespace SystemSound
