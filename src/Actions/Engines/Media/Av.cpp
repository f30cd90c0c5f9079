/*
 * Wraps the FFmpeg steps for opening a file, opening a stream's decoder and building a filter
 * graph, so that each gives either an owning object or a Failure with FFmpeg's text. The video and
 * audio chain builders describe the decoder's output as source arguments and leave the graph
 * itself to chain(). They therefore need a decoder whose format fields are already filled in.
 */
#include "Actions/Engines/Media/Av.h"

#include <QFile>

namespace Av {

QString reason(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

Result<Input> open(const QString& path)
{
    AVFormatContext* raw = nullptr;
    int rc = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr);
    if (rc < 0)
        return failure(rc);
    // Ownership starts only here, because avformat_open_input frees the context itself when it
    // fails. From now on an early return closes the file.
    Input input(raw);
    rc = avformat_find_stream_info(input.get(), nullptr);
    if (rc < 0)
        return failure(rc);
    return input;
}

Result<Codec> decoder(AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return fail(QStringLiteral("no decoder for this format"));
    Codec ctx(avcodec_alloc_context3(codec));
    int rc = avcodec_parameters_to_context(ctx.get(), stream->codecpar);
    if (rc < 0)
        return failure(rc);
    // Tells the decoder the unit of the packet timestamps, which it needs to work out frame times.
    ctx->pkt_timebase = stream->time_base;
    // Zero lets FFmpeg choose the number of threads; it has to be set before avcodec_open2.
    ctx->thread_count = 0;
    rc = avcodec_open2(ctx.get(), codec, nullptr);
    if (rc < 0)
        return failure(rc);
    return ctx;
}

int rotation(AVStream* stream)
{
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    // The matrix gives the counter-clockwise angle; players turn the picture the other way.
    const double angle = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    int degrees = int(std::lround(angle / 90.0)) * 90;
    // Brings negative angles into 0 to 270: a matrix angle of 90 becomes -90 above and 270 here.
    return ((degrees % 360) + 360) % 360;
}

// The graph owns both end filters, so the source and sink pointers are valid only as long as the
// chain's graph lives.
Result<FilterChain> chain(const char* sourceName, const char* sinkName, const QString& args, const QString& filters)
{
    FilterChain c;
    c.graph.reset(avfilter_graph_alloc());
    int rc = avfilter_graph_create_filter(&c.source, avfilter_get_by_name(sourceName), "in",
                                          args.toUtf8().constData(), nullptr, c.graph.get());
    if (rc < 0)
        return failure(rc);
    rc = avfilter_graph_create_filter(&c.sink, avfilter_get_by_name(sinkName), "out", nullptr, nullptr, c.graph.get());
    if (rc < 0)
        return failure(rc);
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    // The names are seen from the existing filters: the source's open output feeds the
    // description's unlabelled input, called "in" by default, and the sink takes its "out".
    // Swapping them would break the link.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = c.source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = c.sink;
    rc = avfilter_graph_parse_ptr(c.graph.get(), filters.toUtf8().constData(), &inputs, &outputs, nullptr);
    // The parser may change both lists, and what is left belongs to this function, so they are
    // freed before the result is checked.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (rc < 0)
        return failure(rc);
    c.graph->nb_threads = 0;
    rc = avfilter_graph_config(c.graph.get(), nullptr);
    if (rc < 0)
        return failure(rc);
    return c;
}

Result<FilterChain> videoChain(AVCodecContext* dec, AVRational timeBase, const QString& filters)
{
    // A numerator of 0 means the aspect is unknown, and square pixels are assumed. A 1920x1080
    // stream then ends in "pixel_aspect=1/1".
    const AVRational aspect = dec->sample_aspect_ratio.num ? dec->sample_aspect_ratio : AVRational{1, 1};
    const QString args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7")
                             .arg(dec->width)
                             .arg(dec->height)
                             .arg(int(dec->pix_fmt))
                             .arg(timeBase.num)
                             .arg(timeBase.den)
                             .arg(aspect.num)
                             .arg(aspect.den);
    return chain("buffer", "buffersink", args, filters);
}

Result<FilterChain> audioChain(AVCodecContext* dec, AVRational timeBase, const QString& filters)
{
    char layout[128] = {};
    // Some streams give only a channel count. The usual layout for that count, such as stereo for
    // 2, is written into the decoder's context so that the source can be given a named layout.
    if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&dec->ch_layout, dec->ch_layout.nb_channels);
    av_channel_layout_describe(&dec->ch_layout, layout, sizeof layout);
    const QString args = QStringLiteral("time_base=%1/%2:sample_rate=%3:sample_fmt=%4:channel_layout=%5")
                             .arg(timeBase.num)
                             .arg(timeBase.den)
                             .arg(dec->sample_rate)
                             .arg(QString::fromLatin1(av_get_sample_fmt_name(dec->sample_fmt)))
                             .arg(QString::fromLatin1(layout));
    return chain("abuffer", "abuffersink", args, filters);
}

} // namespace Av
