/*
 * Draws text as a QR code with libqrencode and reads codes back with ZXing. make encodes the bytes
 * into a grid of modules and paints the dark ones on white; read converts the picture to 8-bit
 * grey and returns the first valid result that has text.
 */
#include "Widgets/ToolEngines/QrCodes.h"

#include <ZXing/ReadBarcode.h>
#include <qrencode.h>

#include <QPainter>

#include <memory>

namespace QrCodes {

QImage make(const QString& text, int moduleSize)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty() || moduleSize < 1)
        return {};
    // The data form keeps every byte as given (QRencode_encodeString would stop at a zero byte
    // and guess at modes); the reader then sees exactly these UTF-8 bytes.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(bytes.size(), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return {};
    const int width = code->width;
    // The 2 adds one margin module on each side: 21 modules at 12 pixels give (21 + 2) * 12 = 276
    // pixels, and the first module is painted at (12, 12).
    const int side = (width + 2) * moduleSize;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Only the lowest bit of each byte tells dark from light; the higher bits describe the
    // module's role in the symbol.
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x)
            if (code->data[y * width + x] & 1)
                painter.fillRect((x + 1) * moduleSize, (y + 1) * moduleSize, moduleSize, moduleSize, Qt::black);
    painter.end();
    return image;
}

std::optional<QString> read(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view points into gray without copying, so gray must outlive it. The row length is passed
    // because QImage pads rows to 4 bytes: 101 pixels take 104.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        const std::string text = result.text();
        if (!text.empty())
            return QString::fromStdString(text);
    }
    return std::nullopt;
}

} // namespace QrCodes
