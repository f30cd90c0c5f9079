/*
 * Turns sampled video pictures into an animated GIF, one picture at a time. write() asks a
 * FrameReader for pictures at evenly spaced times and hands each one to an Encoder, which is
 * started by the first picture because the output size is not known before it. Inside the Encoder
 * a picture goes through the palette filter, the GIF encoder and the muxer before the next one is
 * taken. start() must come first, then add() for each picture, then finish() once, which empties
 * the stages in that order and closes the GIF.
 */
#include "Actions/Engines/Media/GifWriter.h"

#include "Actions/Engines/Media/Av.h"
#include "Actions/Engines/Media/FrameReader.h"

#include <QFile>

#include <cmath>

namespace GifWriter {

namespace {

class Encoder {
public:
    explicit Encoder(double fps)
        : fps_(fps)
    {
    }

    // Builds the stages from the output end and the filter chain inwards, and writes the file
    // header last, since the header needs the stream's finished parameters.
    Result<void> start(const QString& out, QSize size)
    {
        AVFormatContext* raw = nullptr;
        int rc = avformat_alloc_output_context2(&raw, nullptr, "gif", QFile::encodeName(out).constData());
        if (rc < 0)
            return Av::failure(rc);
        muxer_.reset(raw);
        const QString args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/100:pixel_aspect=1/1")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(int(AV_PIX_FMT_RGBA));
        // The picture is split in two: one copy yields a palette of its own colours, the other is
        // drawn with it. Both stats_mode=single and new=1 are needed, or one palette would serve
        // more than one frame.
        auto chain = Av::chain("buffer", "buffersink", args,
                               QStringLiteral("split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1"));
        if (!chain)
            return std::unexpected(chain.error());
        chain_ = std::move(*chain);
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
        if (!codec)
            return fail(QStringLiteral("no GIF encoder"));
        enc_.reset(avcodec_alloc_context3(codec));
        enc_->width = size.width();
        enc_->height = size.height();
        enc_->pix_fmt = AV_PIX_FMT_PAL8;
        // Presentation times come from stamp() in hundredths of a second, so the encoder counts in
        // the same unit.
        enc_->time_base = {1, 100};
        rc = avcodec_open2(enc_.get(), codec, nullptr);
        if (rc < 0)
            return Av::failure(rc);
        stream_ = avformat_new_stream(muxer_.get(), nullptr);
        avcodec_parameters_from_context(stream_->codecpar, enc_.get());
        stream_->time_base = enc_->time_base;
        rc = avio_open(&muxer_->pb, QFile::encodeName(out).constData(), AVIO_FLAG_WRITE);
        if (rc < 0)
            return Av::failure(rc);
        AVDictionary* options = nullptr;
        av_dict_set(&options, "loop", "0", 0);
        rc = avformat_write_header(muxer_.get(), &options);
        // avformat_write_header leaves options it did not use in the dictionary, so it is freed
        // whether or not the header was written.
        av_dict_free(&options);
        size_ = size;
        return rc < 0 ? Result<void>(Av::failure(rc)) : Result<void>();
    }

    bool started() const { return muxer_ != nullptr; }
    QSize size() const { return size_; }

    // Expects a picture of the size given to start(), as the filter chain was built for that size;
    // write() scales those that differ.
    Result<void> add(const QImage& picture)
    {
        const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
        Av::Frame frame(av_frame_alloc());
        frame->format = AV_PIX_FMT_RGBA;
        frame->width = rgba.width();
        frame->height = rgba.height();
        int rc = av_frame_get_buffer(frame.get(), 0);
        if (rc < 0)
            return Av::failure(rc);
        // Rows are copied one by one because the frame's rows may be padded: linesize can be
        // larger than width * 4.
        for (int y = 0; y < rgba.height(); ++y)
            memcpy(frame->data[0] + qsizetype(y) * frame->linesize[0], rgba.constScanLine(y), size_t(rgba.width() * 4));
        frame->pts = stamp(written_);
        ++written_;
        rc = av_buffersrc_add_frame(chain_.source, frame.get());
        if (rc < 0)
            return Av::failure(rc);
        return drain();
    }

    // Ends the stages in the order data flows: a null frame tells the filter chain that no more
    // will come, what it still holds goes to the encoder, and only then is the encoder told the
    // same. The trailer must follow the last packet.
    Result<int> finish()
    {
        if (const int rc = av_buffersrc_add_frame(chain_.source, nullptr); rc < 0)
            return Av::failure(rc);
        if (auto done = drain(); !done)
            return std::unexpected(done.error());
        avcodec_send_frame(enc_.get(), nullptr);
        if (auto done = drainPackets(); !done)
            return std::unexpected(done.error());
        // The muxer takes each delay from the next frame's time and gives the last frame the one
        // before it, unless told.
        av_opt_set_int(muxer_->priv_data, "final_delay", stamp(written_) - stamp(written_ - 1), 0);
        const int rc = av_write_trailer(muxer_.get());
        if (rc < 0)
            return Av::failure(rc);
        return written_;
    }

private:
    // When frame k begins, in hundredths of a second: delays count in whole hundredths, so each
    // frame's delay is rounded where it ends rather than on its own, and a run of delays adds up
    // to the time it stands for (6 and 7 in turn at 15 frames a second).
    int64_t stamp(int k) const { return std::llround(k * 100.0 / fps_); }

    // Passes on whatever the filter chain has ready, which may be nothing yet. The encoder is
    // emptied after each frame, so it has room for the next.
    Result<void> drain()
    {
        Av::Frame paletted(av_frame_alloc());
        while (av_buffersink_get_frame(chain_.sink, paletted.get()) >= 0) {
            const int rc = avcodec_send_frame(enc_.get(), paletted.get());
            av_frame_unref(paletted.get());
            if (rc < 0)
                return Av::failure(rc);
            if (auto done = drainPackets(); !done)
                return done;
        }
        return {};
    }

    Result<void> drainPackets()
    {
        Av::Packet packet(av_packet_alloc());
        while (avcodec_receive_packet(enc_.get(), packet.get()) == 0) {
            // The length is the distance between two rounded starts: at 30 frames a second frames
            // begin at 0, 3, 7 and 10, so the lengths are 3, 4 and 3.
            packet->duration = stamp(sent_ + 1) - stamp(sent_);
            ++sent_;
            // Writing the header may have changed the stream's time base, so the two can differ by
            // now.
            av_packet_rescale_ts(packet.get(), enc_->time_base, stream_->time_base);
            packet->stream_index = stream_->index;
            const int rc = av_interleaved_write_frame(muxer_.get(), packet.get());
            if (rc < 0)
                return Av::failure(rc);
        }
        return {};
    }

    double fps_;
    int written_ = 0; // frames given to the encoder
    int sent_ = 0; // frames given to the muxer
    QSize size_;
    Av::Output muxer_;
    Av::FilterChain chain_;
    Av::Codec enc_;
    AVStream* stream_ = nullptr;
};

} // namespace

Result<int> write(const QString& source, const QString& out, const MediaEngine::GifJob& job,
                  const MediaEngine::FrameProgress& progress)
{
    FrameReader reader;
    if (auto opened = reader.open(source, job.maxWidth, job.maxHeight); !opened)
        return std::unexpected(opened.error());
    // Source times in seconds: a start of 2 at 10 frames a second gives 2.0, 2.1, 2.2 and so on.
    QList<double> times;
    for (int k = 0; k < job.frames; ++k)
        times << job.start + k / job.fps;
    // Frames no shorter than a hundredth of a second, the least a delay can say.
    Encoder encoder(std::min(job.fps, 100.0));
    // A null picture writes no frame but still counts as progress. The number returned at the end
    // can therefore be lower than job.frames.
    auto sampled = reader.sample(times, [&](int k, const QImage& picture) -> Result<void> {
        if (!picture.isNull()) {
            if (!encoder.started()) {
                if (auto begun = encoder.start(out, picture.size()); !begun)
                    return begun;
            }
            const QImage fitted = picture.size() == encoder.size() ? picture : picture.scaled(encoder.size());
            if (auto added = encoder.add(fitted); !added)
                return added;
        }
        if (progress)
            progress(k + 1, job.frames);
        return {};
    });
    if (!sampled)
        return std::unexpected(sampled.error());
    // Without a single picture no output file was opened and there is no filter chain to flush, so
    // finish() must not be called.
    if (!encoder.started())
        return 0;
    return encoder.finish();
}

} // namespace GifWriter
