#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Making and reading QR codes, the real codec behind the quick tools.
namespace QrCodes {

// The text's UTF-8 bytes at correction level M, each module `moduleSize` pixels square, with one
// white module of margin; a null image when the text can't be encoded (too long, empty).
QImage make(const QString& text, int moduleSize = 12);

// The text of the first QR code in the image that has one (only QR codes, the thorough search).
std::optional<QString> read(const QImage& image);

} // namespace QrCodes
