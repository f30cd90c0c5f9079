#pragma once

#include "Actions/Engines/PdfEngine.h"

// The qpdf side of the PDF engine: opening, copying pages, rotating, recompressing images.
namespace QpdfDocument {

Result<int> pageCount(const QString& path);
Result<int> merge(const QList<PdfEngine::Part>& parts, const PdfEngine::ImageLoader& loadImage, const QString& out);
Result<void> writePages(const QString& path, const QList<int>& indexes, const QString& out);
Result<void> rotate(const QString& path, int degrees, const QString& out);
Result<void> compress(const QString& path, const QString& out);

} // namespace QpdfDocument
