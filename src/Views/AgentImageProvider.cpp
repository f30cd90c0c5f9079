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
    return out;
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
            const QColor color(variant.isEmpty() ? QStringLiteral("#ffffff") : variant);
            image = logo->templateImage && color.isValid() ? tinted(logo->image, color) : logo->image;
        }
    }
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}
