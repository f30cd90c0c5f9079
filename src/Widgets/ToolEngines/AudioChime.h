#pragma once

#include "Platform/Media/SystemSound.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The alert and focus chimes through Qt Multimedia, the library the noise plays through: the
// sound theme's Ogg Vorbis file decoded to 16-bit samples and played on the default audio output.
namespace AudioChime {

struct Pcm {
    QByteArray samples; // interleaved signed 16-bit, native byte order
    int rate = 0;
    int channels = 0;
};

// The whole file decoded; nothing for a file that isn't Ogg Vorbis or can't be read.
std::optional<Pcm> decode(const QString& file);

// Starts the file on the default audio output and returns at once. Otherwise says why, with a line
// in the log: there is no audio output device, or the file can't be played (the caller may try
// elsewhere). Main thread only.
SystemSound::Outcome play(const QString& file);

// Makes SystemSound play through `play` first, its command-line players only as a fallback, and
// tells it when the audio outputs change.
void install();

} // namespace AudioChime
