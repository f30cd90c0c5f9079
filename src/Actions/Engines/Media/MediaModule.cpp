// Module halvane_engine_media: video and audio work on FFmpeg's libraries.
#include "Actions/Engines/MediaEngine.h"

#include "Actions/Engines/Media/Av.h"
#include "Actions/Engines/Media/FrameReader.h"
#include "Actions/Engines/Media/GifWriter.h"
#include "Actions/Engines/Media/Transcoder.h"

namespace {

// The picture at `seconds` of an opened file.
Result<QImage> pictureAt(FrameReader& reader, double seconds)
{
    QImage picture;
    auto sampled = reader.sample({seconds}, [&](int, const QImage& p) -> Result<void> {
        picture = p;
        return {};
    });
    if (!sampled)
        return std::unexpected(sampled.error());
    if (picture.isNull())
        return fail(QStringLiteral("no picture at that time"));
    return picture;
}

class Engine final : public MediaEngine {
public:
    // The libraries' own messages would reach the app's log unasked, several for each opening of
    // a damaged file; every failure comes back as a result instead, and the caller says it in
    // one sentence of its own.
    Engine()
    {
        av_log_set_level(AV_LOG_QUIET);
        av_log_set_callback([](void*, int, const char*, va_list) {});
    }

    Info probe(const QString& path) override
    {
        Info info;
        auto input = Av::open(path);
        if (!input)
            return info;
        info.opened = true;
        AVFormatContext* ctx = input->get();
        if (ctx->duration > 0)
            info.duration = double(ctx->duration) / AV_TIME_BASE;
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVStream* s = ctx->streams[i];
            if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
                info.video = true;
            if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                info.audio = true;
        }
        return info;
    }

    Result<void> convert(const QString& source, const QString& out, const Job& job, const Progress& progress) override
    {
        return Transcoder::run(source, out, job, progress);
    }

    Result<QImage> frame(const QString& source, double seconds) override
    {
        FrameReader reader;
        if (auto opened = reader.open(source); !opened)
            return std::unexpected(opened.error());
        return pictureAt(reader, seconds);
    }

    Result<QImage> thumbnail(const QString& source, double seconds, int maxWidth, int maxHeight,
                             std::chrono::steady_clock::time_point deadline) override
    {
        FrameReader reader;
        if (auto opened = reader.open(source, maxWidth, maxHeight, deadline); !opened)
            return std::unexpected(opened.error());
        return pictureAt(reader, seconds);
    }

    Result<int> gif(const QString& source, const QString& out, const GifJob& job, const FrameProgress& progress) override
    {
        return GifWriter::write(source, out, job, progress);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT void* halvane_media_engine()
{
    static Engine engine;
    return static_cast<MediaEngine*>(&engine);
}
