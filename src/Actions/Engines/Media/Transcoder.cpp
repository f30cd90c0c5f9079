/*
 * Turns a source file into a new container in one pass. The pass opens the input, makes a Lane for
 * each wanted stream, writes the header, feeds the packets it reads to their lanes, flushes the
 * lanes and writes the trailer. The lanes carry the state the steps share: the first time seen by
 * a copied video lane fixes time zero of the result for the other lanes too. A limit on how long
 * the result shows is worked out while the pass still lives, and applied once it is gone.
 */
#include "Actions/Engines/Media/Transcoder.h"

#include "Actions/Engines/Media/Av.h"
#include "Actions/Engines/Media/Lane.h"
#include "Actions/Engines/Media/MovieEdit.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace Transcoder {

namespace {

// Meant for a single run(), followed by cut(), which reads what the lanes learned during that run.
// The job and the progress callback are held by reference and have to outlive the pass.
class Pass {
public:
    Pass(const MediaEngine::Job& job, const MediaEngine::Progress& progress)
        : job_(job)
        , progress_(progress)
    {
    }

    Result<void> run(const QString& source, const QString& out)
    {
        auto input = Av::open(source);
        if (!input)
            return std::unexpected(input.error());
        in_ = std::move(*input);
        AVFormatContext* rawOut = nullptr;
        int rc = avformat_alloc_output_context2(&rawOut, nullptr, job_.container.toUtf8().constData(),
                                                QFile::encodeName(out).constData());
        if (rc < 0)
            return Av::failure(rc);
        out_.reset(rawOut);
        // The muxer needs its streams before the header is written, so the lanes come first. They
        // also come before avio_open, so a source with nothing to write fails without creating or
        // emptying the output file.
        if (auto lanes = addLanes(); !lanes)
            return lanes;
        rc = avio_open(&out_->pb, QFile::encodeName(out).constData(), AVIO_FLAG_WRITE);
        if (rc < 0)
            return Av::failure(rc);
        AVDictionary* options = nullptr;
        if (job_.faststart)
            av_dict_set(&options, "movflags", "+faststart", 0);
        rc = avformat_write_header(out_.get(), &options);
        // The muxer leaves the options it didn't use in the dictionary, so it is freed before the
        // result is checked.
        av_dict_free(&options);
        if (rc < 0)
            return Av::failure(rc);
        if (auto copied = pump(); !copied)
            return copied;
        rc = av_write_trailer(out_.get());
        if (rc < 0)
            return Av::failure(rc);
        if (progress_)
            progress_(1.0);
        return {};
    }

    // How long the result is to show: set when copied packets run past the end of a range.
    std::optional<double> cut() const
    {
        const bool copied = std::any_of(lanes_.begin(), lanes_.end(), [](const auto& lane) { return lane->copies(); });
        const double from = origin();
        // No limit is needed when each lane encodes, when the job runs to the end of the source,
        // or when copied video never got a first time (NaN). With start 10, end 20 and copied
        // video first seen at 12, the limit is 20 - 12 = 8 seconds.
        if (!copied || !std::isfinite(end()) || std::isnan(from))
            return std::nullopt;
        return end() - from;
    }

private:
    Result<void> addLanes()
    {
        const auto add = [&](AVMediaType type, MediaEngine::Stream mode) -> Result<void> {
            if (mode == MediaEngine::Stream::Drop)
                return {};
            // A wanted stream that the source lacks is skipped, not an error; the job fails below
            // if no lane is left.
            const int index = av_find_best_stream(in_.get(), type, -1, -1, nullptr, 0);
            if (index < 0)
                return {};
            AVStream* stream = in_->streams[index];
            // Cover art is listed as a video stream, but it is a single picture and gets no lane.
            if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
                return {};
            auto lane = std::make_unique<Lane>(stream, mode == MediaEngine::Stream::Copy);
            if (auto made = lane->open(out_.get(), job_); !made)
                return made;
            lanes_.push_back(std::move(lane));
            return {};
        };
        if (auto v = add(AVMEDIA_TYPE_VIDEO, job_.video); !v)
            return v;
        if (auto a = add(AVMEDIA_TYPE_AUDIO, job_.audio); !a)
            return a;
        if (lanes_.empty())
            return fail(QStringLiteral("nothing to write"));
        return {};
    }

    Lane* laneFor(int streamIndex)
    {
        for (auto& lane : lanes_)
            if (lane->input()->index == streamIndex)
                return lane.get();
        return nullptr;
    }

    // Infinity lets the lanes compare times with the end without a special case for "to the end".
    double end() const { return job_.end < 0 ? std::numeric_limits<double>::infinity() : job_.end; }

    // The source time that becomes time zero of the result. Copied video has to begin at the
    // key frame before the start; the frames from there up to the start are written too, with
    // times below zero, and left unshown by the container's edit list.
    double origin() const
    {
        // NaN is passed on explicitly, because std::max(start, NaN) would return the start and
        // hide that no time is known yet. With start 10, a first time of 8 gives 10 and a first
        // time of 12 gives 12.
        for (const auto& lane : lanes_)
            if (lane->copies() && lane->isVideo())
                return std::isnan(lane->firstTime()) ? lane->firstTime() : std::max(job_.start, lane->firstTime());
        return job_.start;
    }

    void report(double seconds)
    {
        // At most one report in 200 ms; the clock is invalid before the first report, which
        // therefore goes through at once.
        if (!progress_ || (clock_.isValid() && clock_.elapsed() < 200))
            return;
        clock_.start();
        // With start 10 and end 20, a packet at 15 reports 0.5. An unknown duration is a huge
        // negative number in FFmpeg, so the total falls below zero and nothing is reported until
        // the final 1.0.
        const double total = std::isfinite(end()) ? end() - job_.start : double(in_->duration) / AV_TIME_BASE - job_.start;
        if (total > 0)
            progress_(std::clamp((seconds - job_.start) / total, 0.0, 1.0));
    }

    Result<void> pump()
    {
        if (job_.start > 0) {
            // Stream -1 means the target is in AV_TIME_BASE units: 12.5 seconds becomes 12500000.
            // The backward flag asks for a key frame at or before the target, so decoding can
            // begin there.
            const int64_t target = int64_t(job_.start * AV_TIME_BASE);
            av_seek_frame(in_.get(), -1, target, AVSEEK_FLAG_BACKWARD);
        }
        Av::Packet packet(av_packet_alloc());
        while (av_read_frame(in_.get(), packet.get()) >= 0) {
            Lane* lane = laneFor(packet->stream_index);
            if (lane) {
                const double t = lane->packetTime(packet.get());
                report(t);
                // The origin goes in as a function, since the first time of copied video may
                // become known only while packets are being fed.
                auto done = lane->feed(packet.get(), job_.start, end(), [&] { return origin(); });
                if (!done) {
                    av_packet_unref(packet.get());
                    return done;
                }
            }
            av_packet_unref(packet.get());
            // Once each lane is finished, the rest of a long source needn't be read.
            if (allFinished())
                break;
        }
        // Flushing comes after both ways out of the loop and before the trailer, the last point at
        // which packets can be written.
        for (auto& lane : lanes_)
            if (auto flushed = lane->flush(job_.start, end(), origin()); !flushed)
                return flushed;
        return {};
    }

    bool allFinished() const
    {
        for (const auto& lane : lanes_)
            if (!lane->finished())
                return false;
        return true;
    }

    const MediaEngine::Job& job_;
    const MediaEngine::Progress& progress_;
    Av::Input in_;
    Av::Output out_;
    // Declared after the input and output, so the lanes are destroyed first: they refer to streams
    // that belong to those contexts.
    std::vector<std::unique_ptr<Lane>> lanes_;
    QElapsedTimer clock_;
};

} // namespace

Result<void> run(const QString& source, const QString& out, const MediaEngine::Job& job,
                 const MediaEngine::Progress& progress)
{
    std::optional<double> cut;
    {
        // The pass closes the file when it goes.
        Pass pass(job, progress);
        if (auto done = pass.run(source, out); !done)
            return done;
        cut = pass.cut();
    }
    if (cut)
        return MovieEdit::limit(out, *cut);
    return {};
}

} // namespace Transcoder
