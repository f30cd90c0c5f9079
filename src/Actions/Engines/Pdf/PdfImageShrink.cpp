/*
 * Replaces the data of a PDF image with a smaller JPEG, in place. The image is checked, decoded to
 * plain samples, scaled down if needed and encoded; the stream and its dictionary change only
 * after the last check, so an early return leaves the image as it was.
 */
#include "Actions/Engines/Pdf/PdfImageShrink.h"

#include <QBuffer>
#include <QImage>

#include <qpdf/Buffer.hh>

namespace PdfImageShrink {

namespace {

constexpr int screenSide = 1600;
constexpr int jpegQuality = 70;

// Components of a colour space we can decode ourselves; 0 for any other.
int components(QPDFObjectHandle space)
{
    if (space.isName()) {
        if (space.getName() == "/DeviceRGB")
            return 3;
        if (space.getName() == "/DeviceGray")
            return 1;
        return 0;
    }
    if (space.isArray() && space.getArrayNItems() == 2 && space.getArrayItem(0).isName()
        && space.getArrayItem(0).getName() == "/ICCBased" && space.getArrayItem(1).isStream()) {
        // An ICC profile's component count stands in for its colour space: 1 is read as grey, 3 as
        // RGB. Other counts, such as 4, give 0 and the image is skipped.
        QPDFObjectHandle n = space.getArrayItem(1).getDict().getKey("/N");
        if (n.isInteger() && (n.getIntValue() == 1 || n.getIntValue() == 3))
            return int(n.getIntValue());
    }
    return 0;
}

} // namespace

void shrink(QPDFObjectHandle image)
{
    QPDFObjectHandle dict = image.getDict();
    if (dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue())
        return;
    QPDFObjectHandle bits = dict.getKey("/BitsPerComponent");
    QPDFObjectHandle w = dict.getKey("/Width");
    QPDFObjectHandle h = dict.getKey("/Height");
    const int n = components(dict.getKey("/ColorSpace"));
    // A /Decode array remaps the sample values, which the plain pixel formats below can't express.
    if (n == 0 || !bits.isInteger() || bits.getIntValue() != 8 || !w.isInteger() || !h.isInteger()
        || dict.hasKey("/Decode"))
        return;
    const int width = int(w.getIntValue());
    const int height = int(h.getIntValue());
    std::shared_ptr<Buffer> raw;
    try {
        raw = image.getStreamData(qpdf_dl_all);
    } catch (const std::exception&) {
        return; // a filter we can't decode: leave the image as it is
    }
    // QImage reads straight from this buffer, so the size must match exactly: 100 × 50 in RGB
    // needs 15000 bytes.
    if (width <= 0 || height <= 0 || raw->getSize() != size_t(width) * size_t(height) * size_t(n))
        return;
    // The rows are packed without padding, hence the explicit row length. This image borrows the
    // buffer; scaling or copying gives it pixels of its own.
    QImage pixels(raw->getBuffer(), width, height, width * n, n == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    // 3200 × 2400 becomes 1600 × 1200. Smaller images keep their size but are still tried as JPEG.
    if (std::max(width, height) > screenSide)
        pixels = pixels.scaled(screenSide, screenSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    else
        pixels = pixels.copy();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!pixels.save(&buffer, "JPEG", jpegQuality))
        return;
    // The comparison is with the stored, still encoded stream, not with the decoded samples.
    if (size_t(jpeg.size()) >= image.getRawStreamData()->getSize())
        return;
    image.replaceStreamData(jpeg.toStdString(), QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(pixels.width()));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(pixels.height()));
    dict.removeKey("/DecodeParms");
}

} // namespace PdfImageShrink
