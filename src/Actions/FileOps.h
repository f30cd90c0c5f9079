#pragma once

#include "Support/Failure.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The file operations behind the file actions: where results go and what they are called, and
// the image and PDF operations. Every function is synchronous, keeps no state and may run on any
// thread; every failure is one sentence for the user that names the file.
namespace FileOps {

using Failure = ::Failure;

enum class ImageFormat { Jpeg,
                         Png,
                         Heic,
                         Tiff };

QString raw(ImageFormat format); // "JPG", "PNG", "HEIC", "TIFF"
QString extension(ImageFormat format); // "jpg", "png", "heic", "tiff"
bool lossy(ImageFormat format);
std::optional<ImageFormat> imageFormatFromRaw(const QString& raw);

// ---- Output placement
// Beside the source, or in Downloads when the source lies under the data folder, under the
// temporary folder, or in a folder that can't be written.
QString outputFolder(const QString& source);

// "Base (suffix).ext", then "Base (suffix 2).ext", … The first name that is free is claimed by
// creating its hidden working file (workingPath) exclusively, so two jobs never pick the same one
// and nothing is ever replaced; the final name itself stays free until the result is whole. The
// caller writes through an OutputClaim on the returned name.
QString output(const QString& source, const QString& suffix, const QString& ext);

// "Name.ext", then "Name (2).ext", … in `folder`, claimed the same way (`directory` true makes
// the working folder instead of a file).
QString claimNamed(const QString& folder, const QString& name, const QString& ext, bool directory = false);

// Where an output is made before it gets its final name: ".Name.partial.ext" beside it.
QString workingPath(const QString& finalPath);

// Text typed by the user made fit for a file name: no path separators, no control characters,
// short enough for the file system with room for a counter and an extension.
QString fileNamePart(const QString& typed, int reserveBytes = 40);

qint64 fileSize(const QString& path);

// ---- Images (read with their orientation applied; the first image of a multi-image file)
Result<QImage> loadImage(const QString& path);
ImageFormat sourceFormat(const QString& path);
Result<void> write(const QImage& image, const QString& path, ImageFormat format, double quality);
QImage resized(const QImage& image, std::optional<int> maxSide, std::optional<double> scale,
               std::optional<int> maxWidth);
bool isTransparent(const QImage& image);
Result<QString> compress(const QString& path, double quality, std::optional<int> maxSide);
Result<QString> removeBackground(const QString& path);
Result<QString> recognizeText(const QImage& image);

// ---- Thumbnails (may block for up to 3 s on a video: never on the main thread)
// A frame of a video, the first page of a PDF, the picture of anything the image reader reads,
// fitted to 2 × size pixels; a null image for audio and for what can't be read.
QImage thumbnail(const QString& path, double size);
// The picture upright and at most maxPixel on its longer side, decoded at that size where the
// format allows (HEIC: its embedded thumbnail when it has one).
QImage imageThumbnail(const QString& path, int maxPixel);

// ---- PDF
QList<int> pages(const QString& text, int count);
Result<int> pageCount(const QString& path); // opens the PDF: "Can't open …" / "… is password-protected."
Result<QString> merge(const QStringList& files, const QString& name);
Result<QString> compressPDF(const QString& path);
Result<QStringList> extract(const QString& path, const QString& pageText, bool separate);
Result<QString> rotate(const QString& path, int degrees);
Result<QStringList> pdfToImages(const QString& path, double scale);
Result<QString> pdfText(const QString& path);

QString fileName(const QString& path);

} // namespace FileOps
