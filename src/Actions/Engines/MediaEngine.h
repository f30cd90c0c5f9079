#pragma once

#include "Support/Failure.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <functional>

// What the video and audio operations need of the media engine module (FFmpeg's libraries).
// Failures carry the libraries' own reason; the operations turn it into a sentence.
class MediaEngine {
public:
    struct Info {
        bool opened = false; // the file could be read as a video or an audio file at all
        double duration = 0; // seconds, 0 when unknown
        bool video = false;
        bool audio = false;
    };

    enum class Stream { Drop,
                        Copy,
                        Encode };

    // One pass from a source to a new file.
    struct Job {
        QString container; // muxer name: "mp4", "mov", "ipod", "wav", "aiff"
        Stream video = Stream::Drop;
        QString videoCodec; // encoder: "libx264", "libx265"
        int maxWidth = 0; // 0: keep the size
        int maxHeight = 0;
        int crf = 23;
        QString preset = QStringLiteral("medium");
        QString tag; // codec tag such as "hvc1"
        Stream audio = Stream::Drop;
        QString audioCodec; // "aac", "pcm_s16le", "pcm_s16be"
        double start = 0; // seconds
        double end = -1; // seconds; negative: to the end
        bool faststart = false;
    };

    struct GifJob {
        double start = 0;
        double fps = 15;
        int frames = 2; // frame times start + k / fps, k < frames
        int maxWidth = 480;
        int maxHeight = 1920;
    };

    using Progress = std::function<void(double fraction)>;
    using FrameProgress = std::function<void(int done, int total)>;

    virtual ~MediaEngine() = default;
    virtual Info probe(const QString& path) = 0;
    virtual Result<void> convert(const QString& source, const QString& out, const Job& job, const Progress& progress) = 0;
    // The frame shown at `seconds` (decoded forward from the key frame before it), upright.
    virtual Result<QImage> frame(const QString& source, double seconds) = 0;
    // The same scaled to fit maxWidth × maxHeight (upright), given up at the deadline: a file
    // that stalls frees the calling thread then.
    virtual Result<QImage> thumbnail(const QString& source, double seconds, int maxWidth, int maxHeight,
                                     std::chrono::steady_clock::time_point deadline)
        = 0;
    // An endlessly looping GIF; frame times that have no picture are skipped. The frames written.
    virtual Result<int> gif(const QString& source, const QString& out, const GifJob& job, const FrameProgress& progress) = 0;
};

namespace Engines {
MediaEngine* media();
}
