// Module halvane_engine_image: HEIF reading and writing (libheif) and the subject cut-out
// (OpenCV GrabCut, seeded with the image border as background).
#include "Actions/Engines/ImageEngine.h"

#include <QFile>

#include <libheif/heif.h>
#include <opencv2/imgproc.hpp>

#include <memory>

namespace {

// The release function is part of the type, so the owners need no stored function pointer. T must
// match that function's parameter exactly, which is why the handle and image aliases pass a const
// type here while owning a non-const one.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const
    {
        if (p)
            Free(p);
    }
};
using Context = std::unique_ptr<heif_context, Deleter<heif_context, heif_context_free>>;
using Handle = std::unique_ptr<heif_image_handle, Deleter<const heif_image_handle, heif_image_handle_release>>;
using Image = std::unique_ptr<heif_image, Deleter<const heif_image, heif_image_release>>;
using Encoder = std::unique_ptr<heif_encoder, Deleter<heif_encoder, heif_encoder_release>>;

constexpr int workSide = 640; // GrabCut runs on a copy at most this large
constexpr double borderShare = 0.04; // the frame of the image taken as sure background

// The primary image of the HEIF file at `path`, read into `ctx`; null when the file can't be read.
Handle openPrimary(Context& ctx, const QString& path)
{
    if (heif_context_read_from_file(ctx.get(), QFile::encodeName(path).constData(), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* raw = nullptr;
    if (heif_context_get_primary_image_handle(ctx.get(), &raw).code != heif_error_Ok)
        return {};
    return Handle(raw);
}

// Holds no state: each HEIF call builds its own context and drops it on return, and failures come
// back as a null image or nothing instead of an exception.
class Engine final : public ImageEngine {
public:
    QImage readHeifThumbnail(const QString& path) override
    {
        Context ctx(heif_context_alloc());
        const Handle primary = openPrimary(ctx, path);
        if (!primary)
            return {};
        heif_item_id id = 0;
        // Room for one ID is enough, since only the first thumbnail is used; a count of 0 means
        // the file has none.
        if (heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), &id, 1) < 1)
            return {};
        heif_image_handle* rawThumb = nullptr;
        if (heif_image_handle_get_thumbnail(primary.get(), id, &rawThumb).code != heif_error_Ok)
            return {};
        Handle thumb(rawThumb);
        return decode(thumb.get());
    }

    QImage readHeif(const QString& path) override
    {
        Context ctx(heif_context_alloc());
        const Handle primary = openPrimary(ctx, path);
        return primary ? decode(primary.get()) : QImage();
    }

    // The image of a handle with its orientation applied (libheif's default decoding).
    static QImage decode(heif_image_handle* handle)
    {
        heif_image* rawImage = nullptr;
        // Interleaved RGBA has the byte order of QImage's Format_RGBA8888, so the pixels need no
        // conversion afterwards.
        if (heif_decode_image(handle, &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
            != heif_error_Ok)
            return {};
        Image img(rawImage);
        int stride = 0;
        const uint8_t* data = heif_image_get_plane_readonly(img.get(), heif_channel_interleaved, &stride);
        const int w = heif_image_get_width(img.get(), heif_channel_interleaved);
        const int h = heif_image_get_height(img.get(), heif_channel_interleaved);
        if (!data || w <= 0 || h <= 0)
            return {};
        // The inner QImage only borrows libheif's buffer, which is freed when img goes out of
        // scope. The copy gives the result its own pixels, and passing the stride skips any
        // padding at the row ends.
        return QImage(data, w, h, stride, QImage::Format_RGBA8888).copy();
    }

    std::optional<QByteArray> encodeHeif(const QImage& image, int quality) override
    {
        Context ctx(heif_context_alloc());
        heif_encoder* rawEncoder = nullptr;
        if (heif_context_get_encoder_for_format(ctx.get(), heif_compression_HEVC, &rawEncoder).code != heif_error_Ok)
            return std::nullopt;
        Encoder encoder(rawEncoder);
        heif_encoder_set_lossy_quality(encoder.get(), quality);
        const bool alpha = image.hasAlphaChannel();
        // Opaque images go in as three bytes a pixel, so the file gets no alpha channel. The
        // chroma given to heif_image_create and the row size below must follow the same choice.
        const QImage src = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        heif_image* rawImage = nullptr;
        if (heif_image_create(src.width(), src.height(), heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage)
                .code
            != heif_error_Ok)
            return std::nullopt;
        Image img(rawImage);
        if (heif_image_add_plane(img.get(), heif_channel_interleaved, src.width(), src.height(), 8).code != heif_error_Ok)
            return std::nullopt;
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(img.get(), heif_channel_interleaved, &stride);
        const int rowBytes = src.width() * (alpha ? 4 : 3);
        // Rows are copied one by one because the two buffers may pad them differently: a 5 pixel
        // RGB row holds 15 bytes, but QImage lays it out in 16.
        for (int y = 0; y < src.height(); ++y)
            memcpy(plane + qsizetype(y) * stride, src.constScanLine(y), size_t(rowBytes));
        if (heif_context_encode_image(ctx.get(), img.get(), encoder.get(), nullptr, nullptr).code != heif_error_Ok)
            return std::nullopt;
        // Into memory: the caller writes the file whole or not at all, where libheif's own file
        // writer leaves its last bytes to a flush whose failure nobody sees.
        QByteArray bytes;
        heif_writer writer{};
        writer.writer_api_version = 1;
        // The last argument is the pointer given to heif_context_write, here the byte array.
        // Appending keeps the result right even if the data comes in several pieces.
        writer.write = [](heif_context*, const void* data, size_t size, void* into) {
            static_cast<QByteArray*>(into)->append(static_cast<const char*>(data), qsizetype(size));
            return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
        };
        if (heif_context_write(ctx.get(), &writer, &bytes).code != heif_error_Ok || bytes.isEmpty())
            return std::nullopt;
        return bytes;
    }

    // Runs GrabCut on a reduced copy, rejects results that are nearly empty or nearly full, and
    // scales the mask back to the image's size.
    QImage subjectMask(const QImage& image) override
    {
        if (image.width() < 8 || image.height() < 8)
            return {};
        // The factor never exceeds 1, so small images aren't enlarged for it: 4000x3000 becomes
        // 640x480. The minimum of 8 can distort a very narrow image (6400x40 becomes 640x8), which
        // the resize at the end undoes.
        const double factor = std::min(1.0, double(workSide) / std::max(image.width(), image.height()));
        const QImage small = image.convertToFormat(QImage::Format_RGB888)
                                 .scaled(std::max(8, int(image.width() * factor)), std::max(8, int(image.height() * factor)),
                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The matrix uses the pixels of `small` without copying them, so `small` must outlive it.
        // The row length is passed because QImage pads its rows.
        cv::Mat rgb(small.height(), small.width(), CV_8UC3, const_cast<uchar*>(small.constBits()),
                    size_t(small.bytesPerLine()));
        // At 640x480 the margins are 25 and 19 pixels, leaving an inner rectangle of 590x442. The
        // minimum of 1 keeps some background on every side even at 8x8, where 4 percent would
        // round down to 0.
        const int mx = std::max(1, int(small.width() * borderShare));
        const int my = std::max(1, int(small.height() * borderShare));
        const cv::Rect inner(mx, my, small.width() - 2 * mx, small.height() - 2 * my);
        cv::Mat mask(rgb.size(), CV_8UC1, cv::Scalar(cv::GC_BGD));
        cv::Mat bgModel, fgModel;
        try {
            // In this mode GrabCut fills the mask from the rectangle: what lies outside is fixed
            // as background, what lies inside starts as probable foreground and is refined over 5
            // rounds.
            cv::grabCut(rgb, mask, inner, bgModel, fgModel, 5, cv::GC_INIT_WITH_RECT);
        } catch (const cv::Exception&) {
            return {};
        }
        // Certain and probable foreground both count as subject. The comparisons give 255 or 0 per
        // pixel, which is already the form of the mask to return.
        cv::Mat subject = (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);
        // Measured against the inner rectangle, as nothing outside it can become subject. With
        // 590x442, fewer than about 2,608 subject pixels or more than about 252,956 means that no
        // useful separation was found.
        const double share = double(cv::countNonZero(subject)) / double(inner.area());
        if (share < 0.01 || share > 0.97)
            return {};
        cv::Mat full;
        // Linear scaling turns the hard edge of the small mask into grey steps between 0 and 255
        // when it is enlarged.
        cv::resize(subject, full, cv::Size(image.width(), image.height()), 0, 0, cv::INTER_LINEAR);
        QImage out(full.cols, full.rows, QImage::Format_Grayscale8);
        for (int y = 0; y < full.rows; ++y)
            memcpy(out.scanLine(y), full.ptr(y), size_t(full.cols));
        return out;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT void* halvane_image_engine()
{
    // One engine serves the whole module and stays owned by it, so callers must not delete the
    // pointer.
    static Engine engine;
    // The cast to the base class has to come before the conversion to void*, because the loader
    // turns the pointer straight back into an ImageEngine*.
    return static_cast<ImageEngine*>(&engine);
}
