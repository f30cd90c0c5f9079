#include "Support/Symbols.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace Symbols {

namespace {

const QString unknownKey = QStringLiteral("_unknown");

// symbols.txt: "<symbol name> <icon name>" per line, "#" comments.
const QHash<QString, QString>& table()
{
    static const QHash<QString, QString> entries = [] {
        QHash<QString, QString> out;
        QFile file(QStringLiteral(":/symbols/symbols.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray& raw : lines) {
            const QByteArray line = raw.trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() == 2)
                out.insert(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]));
        }
        return out;
    }();
    return entries;
}

QString iconName(const QString& name)
{
    const auto& entries = table();
    const auto it = entries.constFind(name);
    return it != entries.constEnd() && name != unknownKey ? *it : entries.value(unknownKey);
}

} // namespace

bool isKnown(const QString& name) { return name != unknownKey && table().contains(name); }

QStringList names()
{
    QStringList out = table().keys();
    out.removeAll(unknownKey);
    out.sort();
    return out;
}

// "mdi:chip" is bundled as "mdi-chip.svg" (src/Support/CMakeLists.txt).
QString iconPath(const QString& name)
{
    return QStringLiteral(":/symbols/%1.svg").arg(iconName(name).replace(QLatin1Char(':'), QLatin1Char('-')));
}

QUrl url(const QString& name) { return QUrl(QStringLiteral("qrc") + iconPath(name)); }

QImage render(const QString& name, const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(iconPath(name));
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    // The views keep a symbol as long as it shows, and a picture once painted on keeps its paint
    // engine (the rasterizer, the outlines' buffers: several times the pixels of a small symbol)
    // until it goes. The copy holds the pixels alone.
    return image.copy();
}

} // namespace Symbols
