#pragma once

#include "Actions/Engines/Media/Av.h"
#include "Actions/Engines/MediaEngine.h"

#include <cmath>
#include <functional>
#include <vector>

// One stream of a transcoding pass: its packets are either copied as they are or decoded,
// filtered and encoded again, and written to the output stream it owns.
class Lane final {
public:
    Lane(AVStream* input, bool copy)
        : in_(input)
        , copy_(copy)
    {
    }

    Result<void> open(AVFormatContext* out, const MediaEngine::Job& job);

    AVStream* input() const { return in_; }
    bool copies() const { return copy_; }
    bool isVideo() const { return in_->codecpar->codec_type == AVMEDIA_TYPE_VIDEO; }
    bool finished() const { return finished_; }
    // Time of the first packet written, NaN before it.
    double firstTime() const { return first_; }
    double packetTime(const AVPacket* packet) const;

    // `origin` gives the source time that becomes time zero of the output (NaN: not known yet).
    Result<void> feed(AVPacket* packet, double start, double end, const std::function<double()>& origin);
    Result<void> flush(double start, double end, double origin);

private:
    Result<void> openEncoder(const MediaEngine::Job& job);
    Result<void> copyPacket(AVPacket* packet, double end, double origin);
    void shift(AVPacket* packet, double origin) const;
    Result<void> receiveFrames(double start, double end);
    Result<void> decoded(AVFrame* frame, double start, double end);
    Result<void> drainSink();
    Result<void> drainEncoder();
    Result<void> write(AVPacket* packet, AVRational from);
    Result<void> writeHeld();

    AVStream* in_;
    AVStream* out_ = nullptr;
    AVFormatContext* muxer_ = nullptr;
    bool copy_;
    bool finished_ = false;
    double first_ = std::nan("");
    int64_t frameLength_ = 0; // one frame of the source, in the encoder's time base
    // Copied packets shown at or after the end: written only when a later packet shown before
    // the end may need them to decode.
    std::vector<Av::Packet> held_;
    Av::Codec dec_;
    Av::Codec enc_;
    Av::FilterChain chain_;
};
