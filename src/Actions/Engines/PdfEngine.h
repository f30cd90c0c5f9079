#pragma once

#include "Support/Failure.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

// What the PDF operations need of the PDF engine module (qpdf for structure, QtPdf for
// rendering and text). Every failure is a finished sentence naming the file.
class PdfEngine {
public:
    struct Part {
        QString path;
        bool pdf = false; // else an image, loaded through `loadImage` when its turn comes
    };
    using ImageLoader = std::function<Result<QImage>(const QString& path)>;
    using PageSink = std::function<Result<void>(int index, int count, const QImage& page)>;

    virtual ~PdfEngine() = default;
    virtual Result<int> pageCount(const QString& path) = 0;
    // Writes the pages of every part in order to `out`; the number of pages written.
    virtual Result<int> merge(const QList<Part>& parts, const ImageLoader& loadImage, const QString& out) = 0;
    virtual Result<void> writePages(const QString& path, const QList<int>& indexes, const QString& out) = 0;
    virtual Result<void> rotate(const QString& path, int degrees, const QString& out) = 0;
    // Rewrites the PDF with its images downsampled and stored as JPEG where that is smaller.
    virtual Result<void> compress(const QString& path, const QString& out) = 0;
    // The text layer of every page.
    virtual Result<QString> text(const QString& path) = 0;
    // Renders the first `maxPages` pages (all when negative) at `scale` pixels per point.
    virtual Result<void> render(const QString& path, double scale, int maxPages, const PageSink& sink) = 0;
    // The first page fitted into maxPixel × maxPixel, on white.
    virtual Result<QImage> firstPage(const QString& path, int maxPixel) = 0;
};

namespace Engines {
PdfEngine* pdf();
}
