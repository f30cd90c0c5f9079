#pragma once

// Small owners and helpers around FFmpeg's C structures, shared by the media engine's parts.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

#include "Support/Failure.h"

#include <QString>

#include <memory>

namespace Av {

struct InputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct OutputCloser {
    void operator()(AVFormatContext* c) const
    {
        if (c && c->pb && !(c->oformat->flags & AVFMT_NOFILE))
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct GraphCloser {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};

using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Frame = std::unique_ptr<AVFrame, FrameCloser>;
using Packet = std::unique_ptr<AVPacket, PacketCloser>;
using Graph = std::unique_ptr<AVFilterGraph, GraphCloser>;

QString reason(int code);
inline std::unexpected<Failure> failure(int code) { return fail(reason(code)); }

Result<Input> open(const QString& path);
// The decoder for a stream, opened with threads.
Result<Codec> decoder(AVStream* stream);
// Clockwise degrees a player turns the stream's pictures (0, 90, 180, 270).
int rotation(AVStream* stream);

// A filter graph with one source and one sink, built from a description such as "scale=…".
struct FilterChain {
    Graph graph;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
};
Result<FilterChain> chain(const char* sourceName, const char* sinkName, const QString& args, const QString& filters);
Result<FilterChain> videoChain(AVCodecContext* dec, AVRational timeBase, const QString& filters);
Result<FilterChain> audioChain(AVCodecContext* dec, AVRational timeBase, const QString& filters);

} // namespace Av
