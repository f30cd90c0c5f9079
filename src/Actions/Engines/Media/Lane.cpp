/*
 * Carries one input stream to one output stream, either by copying packets or by decoding,
 * filtering and encoding them. open() must come first, then feed() for each packet, then flush().
 * A copied packet is moved to output time by shift() and written, or held back if it is shown
 * after the end. An encoded one passes through receiveFrames(), decoded(), drainSink() and
 * drainEncoder(), each stage emptying the next before it takes more. Both ways meet in write(),
 * record the first kept time in first_ and set finished_ once the end is reached, after which
 * feed() ignores packets.
 */
#include "Actions/Engines/Media/Lane.h"

#include <algorithm>

namespace {

// Slack in seconds when times are compared, so that a frame lying on a boundary is not lost or
// added through rounding.
constexpr double epsilon = 1e-3;

// The matrix tells players how to turn the picture; without it a video filmed upright could play
// on its side.
void copyDisplayMatrix(AVStream* from, AVStream* to)
{
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(from, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix)
        return;
    if (uint8_t* copy = av_stream_new_side_data(to, AV_PKT_DATA_DISPLAYMATRIX, size))
        memcpy(copy, matrix, size);
}

// yuv420p stores colour at half the width and height, so both sides must be even: 853.3 becomes
// 852, and anything below 2 becomes 2.
int even(double value) { return std::max(2, int(value) & ~1); }

// 16-bit PCM keeps its channels and rate. Other encoders get planar float, stereo when the source
// has more than two channels, and 48000 Hz when the rate lies outside 8000 to 96000: six channels
// at 192000 Hz become stereo at 48000.
QString audioFilters(const AVCodec* codec, AVCodecContext* dec)
{
    const bool pcm = codec->id == AV_CODEC_ID_PCM_S16LE || codec->id == AV_CODEC_ID_PCM_S16BE;
    const int channels = dec->ch_layout.nb_channels;
    QString layout;
    if (pcm || channels <= 2) {
        char text[128] = {};
        AVChannelLayout fallback;
        av_channel_layout_default(&fallback, std::max(1, channels));
        // A stream may state a channel count without saying which channels they are; the usual
        // layout for that count then stands in, as the filter needs a named one.
        av_channel_layout_describe(dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ? &fallback : &dec->ch_layout, text,
                                   sizeof text);
        layout = QString::fromLatin1(text);
    } else {
        layout = QStringLiteral("stereo");
    }
    const int rate = (pcm || (dec->sample_rate >= 8000 && dec->sample_rate <= 96000)) ? dec->sample_rate : 48000;
    return QStringLiteral("aresample=%1,aformat=sample_fmts=%2:sample_rates=%1:channel_layouts=%3")
        .arg(rate)
        .arg(QString::fromLatin1(pcm ? "s16" : "fltp"), layout);
}

} // namespace

// Seconds on the source's clock, from the decode time when there is no presentation time, and 0
// when there is neither.
double Lane::packetTime(const AVPacket* packet) const
{
    const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    return ts == AV_NOPTS_VALUE ? 0 : double(ts) * av_q2d(in_->time_base);
}

Result<void> Lane::open(AVFormatContext* out, const MediaEngine::Job& job)
{
    muxer_ = out;
    out_ = avformat_new_stream(out, nullptr);
    if (!out_)
        return Av::failure(AVERROR(ENOMEM));
    copyDisplayMatrix(in_, out_);
    if (copy_) {
        const int rc = avcodec_parameters_copy(out_->codecpar, in_->codecpar);
        if (rc < 0)
            return Av::failure(rc);
        // A tag from the source's container may not be valid in this one; zero lets the muxer
        // choose.
        out_->codecpar->codec_tag = 0;
        out_->time_base = in_->time_base;
        return {};
    }
    return openEncoder(job);
}

Result<void> Lane::openEncoder(const MediaEngine::Job& job)
{
    auto dec = Av::decoder(in_);
    if (!dec)
        return std::unexpected(dec.error());
    dec_ = std::move(*dec);
    const QString name = isVideo() ? job.videoCodec : job.audioCodec;
    const AVCodec* codec = avcodec_find_encoder_by_name(name.toUtf8().constData());
    if (!codec)
        return fail(QStringLiteral("no %1 encoder on this computer").arg(name));
    if (isVideo()) {
        // The smaller ratio wins, which keeps the proportions, and 1 as the start means nothing is
        // enlarged: 1920x1080 limited to 960x960 gets 0.5 and becomes 960x540.
        double factor = 1;
        if (job.maxWidth > 0)
            factor = std::min(factor, double(job.maxWidth) / dec_->width);
        if (job.maxHeight > 0)
            factor = std::min(factor, double(job.maxHeight) / dec_->height);
        const QString filters = QStringLiteral("scale=w=%1:h=%2:flags=bicubic,format=yuv420p")
                                    .arg(even(dec_->width * factor))
                                    .arg(even(dec_->height * factor));
        auto chain = Av::videoChain(dec_.get(), in_->time_base, filters);
        if (!chain)
            return std::unexpected(chain.error());
        chain_ = std::move(*chain);
    } else {
        auto chain = Av::audioChain(dec_.get(), in_->time_base, audioFilters(codec, dec_.get()));
        if (!chain)
            return std::unexpected(chain.error());
        chain_ = std::move(*chain);
    }
    enc_.reset(avcodec_alloc_context3(codec));
    AVFilterContext* sink = chain_.sink;
    // Size, format and time base are read from the end of the filter chain, since that is what the
    // encoder will really receive; the chain has to exist before this.
    enc_->time_base = av_buffersink_get_time_base(sink);
    if (isVideo()) {
        enc_->width = av_buffersink_get_w(sink);
        enc_->height = av_buffersink_get_h(sink);
        enc_->pix_fmt = AVPixelFormat(av_buffersink_get_format(sink));
        enc_->sample_aspect_ratio = av_buffersink_get_sample_aspect_ratio(sink);
        enc_->framerate = in_->avg_frame_rate.num ? in_->avg_frame_rate : in_->r_frame_rate;
        av_opt_set(enc_->priv_data, "preset", job.preset.toUtf8().constData(), 0);
        av_opt_set(enc_->priv_data, "crf", QByteArray::number(job.crf).constData(), 0);
        av_opt_set(enc_->priv_data, "x265-params", "log-level=error", 0);
    } else {
        enc_->sample_fmt = AVSampleFormat(av_buffersink_get_format(sink));
        enc_->sample_rate = av_buffersink_get_sample_rate(sink);
        av_buffersink_get_ch_layout(sink, &enc_->ch_layout);
        if (codec->id == AV_CODEC_ID_AAC)
            enc_->bit_rate = 96000 * std::max(1, enc_->ch_layout.nb_channels);
    }
    // Such containers keep the codec's headers once in the file header rather than in the packets.
    // The flag has no effect after the encoder is opened.
    if (muxer_->oformat->flags & AVFMT_GLOBALHEADER)
        enc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    enc_->thread_count = 0;
    int rc = avcodec_open2(enc_.get(), codec, nullptr);
    if (rc < 0)
        return Av::failure(rc);
    // Encoders such as AAC accept only frames of a fixed number of samples, known once they are
    // open. The sink then cuts the sound into pieces of that length.
    if (!isVideo() && enc_->frame_size > 0 && !(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
        av_buffersink_set_frame_size(sink, unsigned(enc_->frame_size));
    rc = avcodec_parameters_from_context(out_->codecpar, enc_.get());
    if (rc < 0)
        return Av::failure(rc);
    // Set after the parameters are copied from the encoder, which would overwrite it. The four
    // characters become one number, as in hvc1.
    if (job.tag.size() == 4 && isVideo()) {
        const QByteArray t = job.tag.toLatin1();
        out_->codecpar->codec_tag = MKTAG(t[0], t[1], t[2], t[3]);
    }
    out_->time_base = enc_->time_base;
    // At 25 frames a second and a time base of 1/12800 this is 512.
    if (isVideo() && enc_->framerate.num > 0 && enc_->framerate.den > 0)
        frameLength_ = av_rescale_q(1, av_inv_q(enc_->framerate), enc_->time_base);
    return {};
}

Result<void> Lane::feed(AVPacket* packet, double start, double end, const std::function<double()>& origin)
{
    if (finished_)
        return {};
    if (copy_) {
        // Copied video can only begin at a key frame, as earlier packets depend on pictures that
        // are not there. first_ is set before origin() is called, so the origin can be based on
        // it.
        if (isVideo() && std::isnan(first_)) {
            if (!(packet->flags & AV_PKT_FLAG_KEY))
                return {};
            first_ = packetTime(packet);
        }
        return copyPacket(packet, end, origin());
    }
    int rc = avcodec_send_packet(dec_.get(), packet);
    // A damaged packet is passed over and decoding goes on with the next; other errors stop the
    // lane.
    if (rc < 0 && rc != AVERROR_INVALIDDATA)
        return Av::failure(rc);
    return receiveFrames(start, end);
}

Result<void> Lane::receiveFrames(double start, double end)
{
    Av::Frame frame(av_frame_alloc());
    while (avcodec_receive_frame(dec_.get(), frame.get()) == 0) {
        auto done = decoded(frame.get(), start, end);
        av_frame_unref(frame.get());
        if (!done)
            return done;
    }
    return {};
}

// Packets arrive in decode order, so the end is judged by decode time: a later packet cannot be
// shown before it is decoded. With an end of 10, a frame decoded at 9.90 but shown at 10.04 is
// held; if one shown at 9.96 follows, the held frame is written first, as it may be needed for
// decoding.
Result<void> Lane::copyPacket(AVPacket* packet, double end, double origin)
{
    if (std::isnan(origin))
        return {};
    const double t = packetTime(packet);
    const int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    const double decodeTime = dts == AV_NOPTS_VALUE ? t : double(dts) * av_q2d(in_->time_base);
    if (decodeTime >= end - epsilon) {
        finished_ = true;
        held_.clear();
        return {};
    }
    // Video is kept from its key frame on, though that comes before the origin: the frames
    // before it get times below zero, which the container's edit list leaves unshown. Other
    // streams keep the packet that is playing at the origin.
    const double until = t + std::max<int64_t>(packet->duration, 0) * av_q2d(in_->time_base);
    // With an origin of 5.0, a sound packet from 4.980 to 5.003 is kept and one from 4.960 to
    // 4.983 is dropped.
    if (isVideo() ? t < first_ - epsilon : t < origin - epsilon && until <= origin + epsilon)
        return {};
    if (std::isnan(first_))
        first_ = t;
    // From here the packet carries output time, while t stays in source time for the comparison
    // with the end. Held packets are therefore already shifted.
    shift(packet, origin);
    if (t >= end - epsilon) {
        held_.emplace_back(av_packet_clone(packet));
        if (!held_.back())
            return Av::failure(AVERROR(ENOMEM));
        return {};
    }
    if (auto written = writeHeld(); !written)
        return written;
    return write(packet, in_->time_base);
}

void Lane::shift(AVPacket* packet, double origin) const
{
    // Both times move by the same whole number of ticks, which keeps their distance: an origin of
    // 2.5 seconds at 1/90000 is 225000 ticks.
    const int64_t by = std::llround(origin / av_q2d(in_->time_base));
    if (packet->pts != AV_NOPTS_VALUE)
        packet->pts -= by;
    if (packet->dts != AV_NOPTS_VALUE)
        packet->dts -= by;
}

Result<void> Lane::writeHeld()
{
    for (Av::Packet& held : held_)
        if (auto written = write(held.get(), in_->time_base); !written)
            return written;
    held_.clear();
    return {};
}

Result<void> Lane::decoded(AVFrame* frame, double start, double end)
{
    const int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    const double t = ts == AV_NOPTS_VALUE ? 0 : double(ts) * av_q2d(in_->time_base);
    if (t < start - epsilon)
        return {};
    if (t >= end - epsilon) {
        finished_ = true;
        return {};
    }
    if (std::isnan(first_))
        first_ = t;
    frame->pts = ts - std::llround(start / av_q2d(in_->time_base));
    // The reference is kept because receiveFrames() releases the frame itself.
    const int rc = av_buffersrc_add_frame_flags(chain_.source, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
    if (rc < 0)
        return Av::failure(rc);
    return drainSink();
}

Result<void> Lane::drainSink()
{
    Av::Frame filtered(av_frame_alloc());
    while (av_buffersink_get_frame(chain_.sink, filtered.get()) >= 0) {
        // The decoder's picture type would otherwise make the encoder repeat the source's choice
        // of key frames.
        filtered->pict_type = AV_PICTURE_TYPE_NONE;
        const int rc = avcodec_send_frame(enc_.get(), filtered.get());
        av_frame_unref(filtered.get());
        if (rc < 0)
            return Av::failure(rc);
        if (auto done = drainEncoder(); !done)
            return done;
    }
    return {};
}

Result<void> Lane::drainEncoder()
{
    Av::Packet packet(av_packet_alloc());
    while (avcodec_receive_packet(enc_.get(), packet.get()) == 0) {
        // The encoder leaves a video packet's length unset; without it the muxer gives the last
        // frame no time and players never show it.
        if (packet->duration <= 0)
            packet->duration = frameLength_;
        if (auto written = write(packet.get(), enc_->time_base); !written)
            return written;
    }
    return {};
}

Result<void> Lane::write(AVPacket* packet, AVRational from)
{
    av_packet_rescale_ts(packet, from, out_->time_base);
    packet->stream_index = out_->index;
    // The byte position belonged to the source file and means nothing in the output.
    packet->pos = -1;
    const int rc = av_interleaved_write_frame(muxer_, packet);
    return rc < 0 ? Result<void>(Av::failure(rc)) : Result<void>();
}

// Decoder, filter chain and encoder are ended in that order, each emptied into the next, or the
// last frames would be lost. A copying lane has nothing to flush: packets still held were not
// needed by any later one.
Result<void> Lane::flush(double start, double end, double)
{
    if (copy_)
        return {};
    avcodec_send_packet(dec_.get(), nullptr);
    if (auto done = receiveFrames(start, end); !done)
        return done;
    int rc = av_buffersrc_add_frame_flags(chain_.source, nullptr, 0);
    if (rc < 0)
        return Av::failure(rc);
    if (auto done = drainSink(); !done)
        return done;
    avcodec_send_frame(enc_.get(), nullptr);
    return drainEncoder();
}
