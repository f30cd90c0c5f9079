#pragma once

#include "Support/Failure.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// What the image operations need of the image engine module (HEIC through libheif, the
// cut-out through OpenCV's GrabCut).
class ImageEngine {
public:
    virtual ~ImageEngine() = default;
    // The first image of a HEIF file with its orientation applied; a null image when unreadable.
    virtual QImage readHeif(const QString& path) = 0;
    // The small picture a HEIF file carries beside its image; a null image when it has none.
    virtual QImage readHeifThumbnail(const QString& path) = 0;
    // The image encoded as a HEIC file's bytes (quality 0–100); nothing when it can't be.
    virtual std::optional<QByteArray> encodeHeif(const QImage& image, int quality) = 0;
    // A Grayscale8 mask of the image's size, 255 where the subject is; a null image when the
    // subject and the background could not be told apart (nearly nothing or nearly everything).
    virtual QImage subjectMask(const QImage& image) = 0;
};

namespace Engines {
ImageEngine* image();
}
