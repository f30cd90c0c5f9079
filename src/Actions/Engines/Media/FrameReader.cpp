/*
 * Opens a video and hands out the picture shown at each requested time. One of the open() calls
 * must succeed before sample(), which seeks once, decodes forward and keeps the latest frame until
 * the next one shows how long it was on screen. Each delivered frame goes through picture(), which
 * scales it and turns it upright. Errors from the sink end the run and reach the caller.
 */
#include "Actions/Engines/Media/FrameReader.h"

#include <QTransform>

#include <cmath>

FrameReader::~FrameReader() { sws_freeContext(sws_); }

Result<void> FrameReader::open(const QString& path, int maxWidth, int maxHeight)
{
    auto input = Av::open(path);
    if (!input)
        return std::unexpected(input.error());
    in_ = std::move(*input);
    return setUp(maxWidth, maxHeight);
}

Result<void> FrameReader::open(const QString& path, int maxWidth, int maxHeight, TimedInput::Clock::time_point deadline)
{
    // Its presence also switches on the deadline check in sample(); the other open() leaves it
    // null.
    timed_ = std::make_unique<TimedInput>();
    auto input = timed_->open(path, deadline);
    if (!input)
        return std::unexpected(input.error());
    in_ = std::move(*input);
    return setUp(maxWidth, maxHeight);
}

Result<void> FrameReader::setUp(int maxWidth, int maxHeight)
{
    const int index = av_find_best_stream(in_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return fail(QStringLiteral("no video track"));
    // Points into in_, so it is valid only while that input stays open.
    stream_ = in_->streams[index];
    auto dec = Av::decoder(stream_);
    if (!dec)
        return std::unexpected(dec.error());
    dec_ = std::move(*dec);
    rotation_ = Av::rotation(stream_);
    maxWidth_ = maxWidth;
    maxHeight_ = maxHeight;
    return {};
}

double FrameReader::timeOf(const AVFrame* frame) const
{
    // Timestamps count in the stream's time base: 45000 at 1/90000 is 0.5 s. A frame without one
    // counts as time 0.
    const int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    return ts == AV_NOPTS_VALUE ? 0 : double(ts) * av_q2d(stream_->time_base);
}

QImage FrameReader::picture(const AVFrame* frame)
{
    const bool sideways = rotation_ == 90 || rotation_ == 270;
    // The box limits the upright picture, so a turned video is measured turned.
    const int boxW = sideways ? maxHeight_ : maxWidth_;
    const int boxH = sideways ? maxWidth_ : maxHeight_;
    // Starting at 1 means pictures are never enlarged, and a limit of 0 is ignored. A 1920x1080
    // frame turned by 90 for a 200x400 box gets the limits 400 and 200, is scaled to 356x200 and
    // ends up 200x356.
    double factor = 1;
    if (boxW > 0)
        factor = std::min(factor, double(boxW) / frame->width);
    if (boxH > 0)
        factor = std::min(factor, double(boxH) / frame->height);
    const int w = std::max(1, int(std::lround(frame->width * factor)));
    const int h = std::max(1, int(std::lround(frame->height * factor)));
    // Reuses the scaler while sizes and format stay the same, and otherwise frees it and makes a
    // new one, so the old pointer must always be replaced by the result.
    sws_ = sws_getCachedContext(sws_, frame->width, frame->height, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_RGBA,
                                SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws_)
        return {};
    QImage image(w, h, QImage::Format_RGBA8888);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, planes, strides);
    if (rotation_ != 0)
        image = image.transformed(QTransform().rotate(rotation_));
    return image;
}

Result<void> FrameReader::sample(const QList<double>& times, const Sink& sink)
{
    if (times.isEmpty())
        return {};
    const double first = times.front();
    // Seeks to a key frame at or before the time, since decoding can't start between key frames.
    // Stream -1 means the position is in microseconds.
    if (first > 0)
        av_seek_frame(in_.get(), -1, int64_t(first * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
    // Drops frames left from earlier decoding and lets a decoder that was drained by a previous
    // call accept packets again.
    avcodec_flush_buffers(dec_.get());
    Av::Packet packet(av_packet_alloc());
    Av::Frame held(av_frame_alloc());
    Av::Frame frame(av_frame_alloc());
    bool holding = false;
    qsizetype next = 0;
    // With an unknown duration, the last frame serves all remaining times.
    const double end = in_->duration > 0 ? double(in_->duration) / AV_TIME_BASE : INFINITY;

    // Hands out the held picture for every time before the newly decoded frame's time.
    const auto deliverBefore = [&](double limit) -> Result<void> {
        // With frames at 0, 0.04 and 0.08, a time of 0.05 waits until 0.08 is decoded and then
        // gets the frame at 0.04. The small tolerance gives a time that all but equals the new
        // frame's to the new frame.
        while (next < times.size() && holding && times[next] < limit - 1e-6) {
            if (auto done = sink(int(next), picture(held.get())); !done)
                return done;
            ++next;
        }
        return {};
    };
    const auto take = [&]() -> Result<void> {
        while (avcodec_receive_frame(dec_.get(), frame.get()) == 0) {
            const double t = timeOf(frame.get());
            // A time before the first decoded frame gets that frame.
            if (auto done = deliverBefore(t); !done)
                return done;
            // The old picture must be released first, as av_frame_move_ref overwrites its target
            // without freeing it.
            av_frame_unref(held.get());
            av_frame_move_ref(held.get(), frame.get());
            holding = true;
        }
        return {};
    };
    bool eof = false;
    while (next < times.size() && !eof) {
        if (timed_ && timed_->expired())
            return fail(QStringLiteral("timed out"));
        if (av_read_frame(in_.get(), packet.get()) < 0) {
            eof = true;
            // An empty packet makes the decoder give up the frames it still holds back; take()
            // collects them below before the loop ends.
            avcodec_send_packet(dec_.get(), nullptr);
        } else if (packet->stream_index == stream_->index) {
            avcodec_send_packet(dec_.get(), packet.get());
        }
        av_packet_unref(packet.get());
        if (auto done = take(); !done)
            return done;
    }
    // After the last frame: times still inside the video show it, later ones have no picture.
    if (auto done = deliverBefore(end); !done)
        return done;
    // Also covers a video from which no frame was decoded: every time still gets its call, with a
    // null image.
    for (; next < times.size(); ++next)
        if (auto done = sink(int(next), QImage()); !done)
            return done;
    return {};
}
