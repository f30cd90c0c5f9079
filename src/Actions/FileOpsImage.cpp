/*
 * Reads pictures, changes their pixels and encodes them as new files. compress and
 * removeBackground follow one path: loadImage, new pixels, a claimed output name, write, then keep
 * or failed on the claim. HEIC goes through the image engine, which may be absent, and the other
 * formats through Qt's readers and writers. Failures travel back as Result values, and no state is
 * kept between calls.
 */
#include "Actions/FileOps.h"

#include "Actions/Engines/ImageEngine.h"
#include "Actions/OutputClaim.h"
#include "Platform/Text/TextRecognition.h"
#include "Support/AtomicFile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <array>
#include <cerrno>
#include <cstring>

namespace FileOps {

namespace {

struct FormatEntry {
    ImageFormat format;
    const char* raw;
    const char* extension;
    bool lossy;
};

// Must stay in the order of ImageFormat, because imageEntry uses the enum's value as the index.
constexpr std::array<FormatEntry, 4> formats{{
    {ImageFormat::Jpeg, "JPG", "jpg", true},
    {ImageFormat::Png, "PNG", "png", false},
    {ImageFormat::Heic, "HEIC", "heic", true},
    {ImageFormat::Tiff, "TIFF", "tiff", false},
}};

const FormatEntry& imageEntry(ImageFormat f) { return formats[size_t(f)]; }

std::unexpected<Failure> cantRead(const QString& path) { return fail(QStringLiteral("Can't read %1.").arg(fileName(path))); }

bool isHeif(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("heic") || ext == QLatin1String("heif");
}

// Redrawn images are 8-bit sRGB.
QImage toSrgb(QImage image)
{
    // A picture without a valid colour space has nothing to convert from, so its values stay as
    // they are.
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace::SRgb)
        image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

// JPEG has no alpha channel, so the picture is painted over white and its see-through areas come
// out white.
QImage flatten(const QImage& image)
{
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, image);
    painter.end();
    return paper;
}

} // namespace

QString raw(ImageFormat format) { return QString::fromLatin1(imageEntry(format).raw); }
QString extension(ImageFormat format) { return QString::fromLatin1(imageEntry(format).extension); }
bool lossy(ImageFormat format) { return imageEntry(format).lossy; }

// The match is exact: "JPG" gives Jpeg, while "jpg" gives nothing.
std::optional<ImageFormat> imageFormatFromRaw(const QString& text)
{
    for (const FormatEntry& e : formats)
        if (text == QLatin1String(e.raw))
            return e.format;
    return std::nullopt;
}

// Goes by the extension alone, and whatever isn't listed counts as PNG, "webp" included. compress
// uses the answer to tell whether its result changed format.
ImageFormat sourceFormat(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return ImageFormat::Jpeg;
    if (ext == QLatin1String("heic") || ext == QLatin1String("heif"))
        return ImageFormat::Heic;
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return ImageFormat::Tiff;
    return ImageFormat::Png;
}

Result<QImage> loadImage(const QString& path)
{
    // A missing engine and an unreadable file end in the same failure.
    if (isHeif(path)) {
        ImageEngine* engine = Engines::image();
        QImage image = engine ? engine->readHeif(path) : QImage();
        if (image.isNull())
            return cantRead(path);
        return image;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true); // the EXIF orientation, which Qt leaves off by default
    QImage image = reader.read();
    if (image.isNull())
        return cantRead(path);
    return image;
}

namespace {

// The same pixels without the text the reader kept from the source (comments, XMP, …): nothing
// of a source's metadata goes into a result.
QImage withoutText(const QImage& image)
{
    if (image.textKeys().isEmpty())
        return image;
    QImage bare(image.width(), image.height(), image.format());
    bare.setColorTable(image.colorTable());
    bare.setColorSpace(image.colorSpace());
    bare.setDotsPerMeterX(image.dotsPerMeterX());
    bare.setDotsPerMeterY(image.dotsPerMeterY());
    bare.setDevicePixelRatio(image.devicePixelRatio());
    // Copied row by row, with the shorter row length, because the two images may pad their rows
    // differently.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bare.scanLine(y), image.constScanLine(y), size_t(std::min(bare.bytesPerLine(), image.bytesPerLine())));
    return bare;
}

} // namespace

Result<void> write(const QImage& image, const QString& path, ImageFormat format, double quality)
{
    // Maps 0–1 to the encoders' 0–100 and clamps: 0.82 becomes 82, 1.2 becomes 100.
    const int q = std::clamp(int(std::lround(quality * 100)), 0, 100);
    const QString name = fileName(path);
    // Encoded whole first: a write the disk refuses (full) is then seen, not left as a cut-off
    // file taken for a finished one.
    QByteArray bytes;
    if (format == ImageFormat::Heic) {
        ImageEngine* engine = Engines::image();
        if (!engine)
            return fail(QStringLiteral("This computer can't write HEIC files."));
        auto encoded = engine->encodeHeif(image, q);
        if (!encoded)
            return fail(QStringLiteral("Couldn't write %1.").arg(name));
        bytes = std::move(*encoded);
    } else {
        const QByteArray type = format == ImageFormat::Jpeg ? "jpeg" : format == ImageFormat::Png ? "png"
                                                                                                  : "tiff";
        // Qt's formats come from plugins, so TIFF, for one, can be absent on a given machine.
        if (!QImageWriter::supportedImageFormats().contains(type))
            return fail(QStringLiteral("This computer can't write %1 files.").arg(raw(format)));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, type);
        // For PNG, Qt would take this number as a compression setting, so lossless formats keep
        // the writer's default.
        if (lossy(format))
            writer.setQuality(q);
        const QImage pixels = withoutText((format == ImageFormat::Jpeg && image.hasAlphaChannel()) ? flatten(image) : image);
        if (!writer.write(pixels))
            return fail(QStringLiteral("Couldn't write %1.").arg(name));
    }
    // errno holds the reason only until another call changes it, so it is read right after the
    // failure.
    if (!AtomicFile::replace(path, bytes, AtomicFile::userFileMode()))
        return fail(QStringLiteral("Couldn't write %1: %2.").arg(name, AtomicFile::reason(errno)));
    return {};
}

// Only ever shrinks. The limits don't combine: a maxWidth that applies replaces scale, and a
// maxSide that applies replaces both. A 4000 × 3000 picture with maxSide 2000 gets factor 0.5 and
// becomes 2000 × 1500.
QImage resized(const QImage& image, std::optional<int> maxSide, std::optional<double> scale, std::optional<int> maxWidth)
{
    double factor = scale.value_or(1.0);
    if (maxWidth && *maxWidth < image.width())
        factor = double(*maxWidth) / image.width();
    const int larger = std::max(image.width(), image.height());
    if (maxSide && *maxSide < larger)
        factor = double(*maxSide) / larger;
    if (factor >= 0.999 || image.isNull())
        return image;
    // A thin strip keeps at least one pixel: 5000 × 3 at 0.2 would otherwise get height 0.
    const int w = std::max(1, int(factor * image.width()));
    const int h = std::max(1, int(factor * image.height()));
    // Premultiplied alpha keeps the colour hidden in transparent pixels from bleeding into the
    // edges when smooth scaling averages neighbours.
    const QImage::Format target = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return toSrgb(image).convertToFormat(target).scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// An alpha channel alone isn't enough, since many opaque pictures carry one. The 96 × 96 copy
// limits the search to 9216 pixels, and alpha from 250 up passes as opaque.
bool isTransparent(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage small = image.convertToFormat(QImage::Format_ARGB32)
                             .scaled(96, 96, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int y = 0; y < small.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(small.constScanLine(y));
        for (int x = 0; x < small.width(); ++x)
            if (qAlpha(row[x]) < 250)
                return true;
    }
    return false;
}

Result<QString> compress(const QString& path, double quality, std::optional<int> maxSide)
{
    auto image = loadImage(path);
    if (!image)
        return std::unexpected(image.error());
    const QImage picture = maxSide ? resized(*image, maxSide, std::nullopt, std::nullopt) : *image;
    // Transparency decides the format, not the source's extension: an opaque PNG becomes a JPEG.
    // For a PNG result quality has no effect, so maxSide is the main way to make it smaller.
    const ImageFormat format = isTransparent(picture) ? ImageFormat::Png : ImageFormat::Jpeg;
    OutputClaim out(output(path, QStringLiteral("compressed"), extension(format)));
    if (auto written = write(picture, out.path(), format, quality); !written)
        return out.failed(written.error());
    // A result in the source's own format must be smaller to be kept: a JPEG that grows from 900
    // KB to 950 KB is given up. One that changed format is kept at whatever size.
    if (fileSize(out.path()) < fileSize(path) || sourceFormat(path) != format)
        return out.keep();
    return fail(QStringLiteral("%1 is already as small as this gets.").arg(fileName(path)));
}

Result<QString> removeBackground(const QString& path)
{
    auto image = loadImage(path);
    if (!image)
        return std::unexpected(image.error());
    ImageEngine* engine = Engines::image();
    if (!engine)
        return fail(QStringLiteral("Couldn't make the cut-out."));
    const QImage mask = engine->subjectMask(*image);
    if (mask.isNull())
        return fail(QStringLiteral("No subject found in %1.").arg(fileName(path)));
    // Unpremultiplied pixels let the alpha drop while red, green and blue stay as they were.
    QImage cut = image->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < cut.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(cut.scanLine(y));
        // The mask is read as one byte per pixel at the picture's own coordinates, so it has to
        // cover the picture's full width and height.
        const uchar* alpha = mask.constScanLine(y);
        for (int x = 0; x < cut.width(); ++x)
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), qAlpha(row[x]) * alpha[x] / 255);
    }
    // The name is claimed only once there is a cut-out to write, so the earlier failures leave no
    // working file to clear up.
    OutputClaim out(output(path, QStringLiteral("no background"), QStringLiteral("png")));
    if (auto written = write(cut, out.path(), ImageFormat::Png, 1.0); !written)
        return out.failed(written.error());
    return out.keep();
}

Result<QString> recognizeText(const QImage& image) { return TextRecognition::recognize(image); }

} // namespace FileOps
