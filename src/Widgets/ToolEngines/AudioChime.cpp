/*
 * Decodes an Ogg Vorbis file into memory and plays it on the default output. play looks for a
 * device before it decodes, then hands the samples to a sink that deletes itself once the sound
 * has ended. install registers play with SystemSound and, once an application object exists,
 * forwards changes of the audio outputs.
 */
#include "Widgets/ToolEngines/AudioChime.h"

#include "Platform/Media/SystemSound.h"
#include "Support/Log.h"

#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>

#include <vorbis/vorbisfile.h>

#include <cstdio>

namespace AudioChime {

std::optional<Pcm> decode(const QString& file)
{
    FILE* f = std::fopen(QFile::encodeName(file).constData(), "rb");
    if (!f)
        return std::nullopt;
    OggVorbis_File vf;
    // Until the open succeeds, the file still has to be closed by hand; afterwards it belongs to
    // vf.
    if (ov_open_callbacks(f, &vf, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
        std::fclose(f);
        return std::nullopt;
    }
    Pcm pcm;
    const vorbis_info* info = ov_info(&vf, -1);
    // Rate and channels are copied out because info points into vf, which ov_clear empties.
    pcm.rate = int(info->rate);
    pcm.channels = info->channels;
    // This is 16 MiB of samples: at 44100 Hz in stereo, 176400 bytes a second, about 95 seconds.
    // The check follows the append, so the result can exceed it by less than one chunk.
    constexpr qsizetype cap = 16 << 20; // a chime is short; a huge file is cut, not read whole
    char chunk[8192];
    int section = 0;
    bool ok = true;
    for (;;) {
        const long n = ov_read(&vf, chunk, sizeof chunk, Q_BYTE_ORDER == Q_BIG_ENDIAN, 2, 1, &section);
        if (n == 0)
            break;
        if (n < 0) {
            ok = n == OV_HOLE; // a gap in the data is skipped; anything else is a broken file
            if (!ok)
                break;
            continue;
        }
        pcm.samples.append(chunk, n);
        if (pcm.samples.size() >= cap)
            break;
    }
    ov_clear(&vf); // closes the file
    // A broken file yields nothing, even when some of it was decoded before the error.
    if (!ok || pcm.samples.isEmpty() || pcm.rate <= 0 || pcm.channels <= 0)
        return std::nullopt;
    return pcm;
}

SystemSound::Outcome play(const QString& file)
{
    using SystemSound::Outcome;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        Log::once(QStringLiteral("chime"), QStringLiteral("no audio output device: the chime can't play"));
        return Outcome::noOutput;
    }
    std::optional<Pcm> pcm = decode(file);
    if (!pcm) {
        Log::line(QStringLiteral("could not decode %1").arg(file));
        return Outcome::failed;
    }
    QAudioFormat format;
    format.setSampleRate(pcm->rate);
    format.setChannelCount(pcm->channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        Log::line(QStringLiteral("the audio output takes no %1 Hz 16-bit sound").arg(pcm->rate));
        return Outcome::failed;
    }
    // Both live until the sound has played out, then go.
    auto* sink = new QAudioSink(device, format, QCoreApplication::instance());
    // As a child of the sink, the buffer stays while the sink reads from it and is freed with it.
    auto* buffer = new QBuffer(sink);
    buffer->setData(pcm->samples);
    buffer->open(QIODevice::ReadOnly);
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
        // Idle means that the buffer has run out. The sink is emitting this signal, so it is
        // deleted later rather than here; if stop() brings another call, a repeated deleteLater
        // does no harm.
        if (state == QAudio::IdleState || state == QAudio::StoppedState) {
            sink->stop();
            sink->deleteLater();
        }
    });
    sink->start(buffer);
    if (sink->error() != QAudio::NoError) {
        Log::line(QStringLiteral("the audio output refused the chime"));
        sink->deleteLater();
        return Outcome::failed;
    }
    return Outcome::played;
}

void install()
{
    SystemSound::setPlayer(&play);
    // A device plugged in (or a sound server started) after one was found missing.
    static QMediaDevices* devices = nullptr;
    // One watcher is enough however often install is called.
    if (!devices && QCoreApplication::instance()) {
        devices = new QMediaDevices(QCoreApplication::instance());
        QObject::connect(devices, &QMediaDevices::audioOutputsChanged, devices, [] { SystemSound::outputsChanged(); });
        // The application deletes the watcher as its child; clearing the pointer lets a later
        // install make a new one.
        QObject::connect(devices, &QObject::destroyed, [] { devices = nullptr; });
    }
}

} // namespace AudioChime
