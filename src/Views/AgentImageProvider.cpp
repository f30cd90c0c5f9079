#include "Views/AgentImageProvider.h"

#include "Agents/AgentLogos.h"

#include <QPainter>

namespace {

QImage tinted(const QImage& mask, const QColor& color)
{
    QImage out = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), color);
    painter.end();
    // Without the paint engine the painted picture keeps while the views hold it.
    return out.copy();
}

} // namespace

QImage AgentImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QString kindText = id.section(u'/', 0, 0);
    const QString variant = id.section(u'/', 1);
    const auto kind = agentKindFromRaw(kindText);
    QImage image;
    if (kind && variant == QLatin1String("icon")) {
        image = AgentIcons::icon(*kind).value_or(QImage());
    } else if (kind) {
        if (const auto logo = AgentLogos::logo(*kind)) {
            // The tint arrives as hex digits: a "#" would end the image address.
            const QString hex = variant.isEmpty() ? QStringLiteral("ffffff") : variant;
            const QColor color(hex.startsWith(u'#') ? hex : u'#' + hex);
            image = logo->templateImage && color.isValid() ? tinted(logo->image, color) : logo->image;
        }
    }
    if (image.isNull()) {
        // No picture for this kind: one clear pixel tells the view to fall back, without the
        // load error an empty image would print.
        image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    } else if (requestedSize.isValid()) {
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (size)
        *size = image.size();
    return image;
}
