#pragma once

#include "Support/Failure.h"

#include <QImage>
#include <QString>

// Text recognition in images (Tesseract, English by default). The engine is loaded on first use
// and each thread gets its own recogniser, so callers on different threads never share one.
namespace TextRecognition {

// The recognised lines joined with "\n"; empty when the image holds no text.
Result<QString> recognize(const QImage& image, const QString& languages = QStringLiteral("eng"));

// The interface the engine module implements.
class Engine {
public:
    virtual ~Engine() = default;
    virtual Result<QString> recognize(const QImage& image, const QString& languages) = 0;
};

} // namespace TextRecognition
