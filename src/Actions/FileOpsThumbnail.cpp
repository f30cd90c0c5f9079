#include "Actions/AudioOps.h"
#include "Actions/Engines/ImageEngine.h"
#include "Actions/Engines/PdfEngine.h"
#include "Actions/FileKind.h"
#include "Actions/FileOps.h"
#include "Actions/VideoOps.h"
#include "Platform/Screen/ShownImage.h"

#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace FileOps {

namespace {

QImage fitted(const QImage& decoded, int maxPixel)
{
    const QImage image = ShownImage::eightBit(decoded);
    if (image.isNull() || std::max(image.width(), image.height()) <= maxPixel)
        return image;
    return image.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool heif(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("heic") || ext == QLatin1String("heif");
}

} // namespace

QImage imageThumbnail(const QString& path, int maxPixel)
{
    if (maxPixel <= 0)
        return {};
    if (heif(path)) {
        ImageEngine* engine = Engines::image();
        if (const QImage small = engine ? engine->readHeifThumbnail(path) : QImage(); !small.isNull())
            return fitted(small, maxPixel);
        const auto whole = loadImage(path);
        return whole ? fitted(*whole, maxPixel) : QImage();
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // A JPEG decodes at a fraction of its size, so a large one is never held whole. Other readers
    // decode the whole picture and then scale it in their own format, which loses a 1-bit
    // palette's colours and crawls through 16-bit pictures: they are read whole and scaled here.
    const QSize full = reader.size();
    if (reader.format() == "jpeg" && full.isValid() && std::max(full.width(), full.height()) > maxPixel)
        reader.setScaledSize(full.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return fitted(reader.read(), maxPixel);
}

QImage thumbnail(const QString& path, double size)
{
    if (VideoOps::isVideo(path))
        return VideoOps::thumbnail(path, size);
    if (AudioOps::isAudio(path))
        return {};
    const int maxPixel = int(2 * size);
    if (FileKind::isPdf(path)) {
        PdfEngine* engine = Engines::pdf();
        if (auto page = engine ? engine->firstPage(path, maxPixel) : Result<QImage>(); page && !page->isNull())
            return *page;
    }
    return imageThumbnail(path, maxPixel);
}

} // namespace FileOps
