/*
 * Converts a picture to 32-bit pixels, premultiplied when it has an alpha channel.
 */
#include "Platform/Screen/ShownImage.h"

namespace ShownImage {

QImage eightBit(const QImage& image)
{
    if (image.isNull())
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace ShownImage
