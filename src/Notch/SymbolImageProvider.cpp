/*
 * Splits an image id at its last slash into a symbol name and a colour, and falls back to white
 * and 16 by 16 when the colour or the requested size is missing or unusable.
 */
#include "Notch/SymbolImageProvider.h"

#include "Support/Symbols.h"

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? id : id.left(slash);
    // The views leave out the "#" (it would start a URL fragment).
    const QColor color = slash < 0 ? QColor(Qt::white) : QColor(QLatin1Char('#') + id.mid(slash + 1));
    const QSize want = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(16, 16);
    const QImage image = Symbols::render(name, want, color.isValid() ? color : QColor(Qt::white));
    if (size)
        *size = image.size();
    return image;
}
