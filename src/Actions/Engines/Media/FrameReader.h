#pragma once

#include "Actions/Engines/Media/Av.h"
#include "Actions/Engines/Media/TimedInput.h"

#include <QImage>
#include <QList>

#include <functional>

extern "C" {
#include <libswscale/swscale.h>
}

// Reads the pictures a player shows at given times: decoded forward from the key frame before
// the first time, scaled to fit a box and turned upright.
class FrameReader final {
public:
    ~FrameReader();
    Result<void> open(const QString& path, int maxWidth = 0, int maxHeight = 0);
    // The same, giving up (and sampling nothing more) once the deadline has passed.
    Result<void> open(const QString& path, int maxWidth, int maxHeight, TimedInput::Clock::time_point deadline);
    // Calls `sink` once per time, in order, with the picture shown then, or a null image when the
    // video has ended before it. Times must be ascending.
    using Sink = std::function<Result<void>(int index, const QImage& picture)>;
    Result<void> sample(const QList<double>& times, const Sink& sink);

private:
    QImage picture(const AVFrame* frame);
    double timeOf(const AVFrame* frame) const;

    Result<void> setUp(int maxWidth, int maxHeight);

    // Declared before the input, which reads through it, so that it goes after it.
    std::unique_ptr<TimedInput> timed_;
    Av::Input in_;
    Av::Codec dec_;
    AVStream* stream_ = nullptr;
    int rotation_ = 0;
    int maxWidth_ = 0;
    int maxHeight_ = 0;
    SwsContext* sws_ = nullptr;
};
