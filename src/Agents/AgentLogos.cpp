/*
 * Gets an agent's mark out of the resources of its installed application and caches the answer by
 * kind, misses included. logo() picks one routine per kind: one loads a tray picture, one cuts the
 * mark out of an application icon by a flood fill, and one reads an SVG from an asar archive,
 * rebuilds it and renders it. All three start at resources(), which goes from bundle id to desktop
 * entry to folder. A step that fails gives nullopt, which the caller passes on or answers with its
 * next candidate.
 */
#include "Agents/AgentLogos.h"

#include "Platform/Apps/AppIds.h"
#include "Platform/Apps/DesktopEntries.h"
#include "Platform/Screen/ShownImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSvgRenderer>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace AgentLogos {

namespace {

// Upper bounds in bytes on what asarFile() reads into memory: the JSON header and one entry.
// maxEntry is a double because a JSON number is compared with it before the cast to an integer.
constexpr quint32 maxHeader = 49'999'999;
constexpr double maxEntry = 999'999;
constexpr int alphaBackground = 90;
constexpr int greyBackground = 28;
// Lower than alphaBackground: pixels of alpha 41 to 89 that the fill didn't reach still count
// towards the bounds of the mark.
constexpr int alphaMark = 41;

std::optional<QImage> loadImage(const QString& path)
{
    const QImage image = ShownImage::eightBit(QImage(path));
    return image.isNull() ? std::nullopt : std::optional(image);
}

std::optional<Logo> claude()
{
    const auto dir = resources(QStringLiteral("com.anthropic.claudefordesktop"));
    if (!dir)
        return std::nullopt;
    // Largest first; the first picture that loads is taken, as a mask for the view to tint.
    for (const char* name : {"TrayIconTemplate@3x.png", "TrayIconTemplate@2x.png", "TrayIconTemplate.png"})
        if (const auto image = loadImage(*dir + u'/' + QLatin1String(name)))
            return Logo{*image, true};
    return std::nullopt;
}

std::optional<Logo> codex()
{
    // A bundle without the icon, or whose icon leaves no mark after the cut, gives way to the next
    // one.
    for (const char* bundle : {"com.openai.codex", "com.openai.chat"}) {
        const auto dir = resources(QLatin1String(bundle));
        if (!dir)
            continue;
        if (const auto icon = loadImage(*dir + QStringLiteral("/icon-codex-light.png")))
            if (const auto mark = cutOutMark(*icon, 256))
                return Logo{*mark, false};
    }
    return std::nullopt;
}

std::optional<Logo> opencode()
{
    const auto dir = resources(QStringLiteral("ai.opencode.desktop"));
    if (!dir)
        return std::nullopt;
    const auto favicon = asarFile(*dir + QStringLiteral("/app.asar"), {"out", "renderer", "favicon.svg"});
    if (!favicon)
        return std::nullopt;
    const auto svg = rebuildSvg(*favicon);
    if (!svg)
        return std::nullopt;
    QSvgRenderer renderer(*svg);
    if (!renderer.isValid())
        return std::nullopt;
    // The pixels of a new QImage are uninitialised, so it is cleared before the paths are drawn.
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // The painter has to let go of the image before the Logo takes its copy.
    painter.end();
    return Logo{image, false};
}

// Channels 200, 205, 210 at full alpha spread over 10, under 28, so they are background; 200, 120,
// 90 spread over 110 and are not. Fading narrows the spread because the values are premultiplied:
// straight channels 200 and 140 differ by 60, but by about 23 at alpha 100, which is background.
bool isBackground(const uchar* px)
{
    // RGBA, premultiplied: colourless means the channels lie close together.
    const int hi = std::max({px[0], px[1], px[2]});
    const int lo = std::min({px[0], px[1], px[2]});
    return px[3] < alphaBackground || hi - lo < greyBackground;
}

} // namespace

std::optional<QString> resources(const QString& bundleId)
{
    const auto app = AppIds::forBundle(bundleId);
    if (!app)
        return std::nullopt;
    for (const QString& id : app->desktopIds) {
        const auto entry = DesktopEntries::find(id);
        if (!entry || entry->program.isEmpty())
            continue;
        // dir() doesn't follow symbolic links, so the folder is that of the path as the entry
        // gives it: /opt/app/run leads to /opt/app/resources.
        const QDir folder = QFileInfo(entry->program).dir();
        for (const QString& sub : {QStringLiteral("resources"), QStringLiteral("Contents/Resources")})
            if (folder.exists(sub))
                return folder.filePath(sub);
    }
    return std::nullopt;
}

std::optional<QImage> cutOutMark(const QImage& icon, int side)
{
    if (icon.isNull() || side <= 0)
        return std::nullopt;
    // This format keeps the bytes in the order R, G, B, A on every machine, which isBackground()
    // and the alpha reads at offset 3 rely on.
    QImage bitmap(side, side, QImage::Format_RGBA8888_Premultiplied);
    if (bitmap.isNull())
        return std::nullopt;
    bitmap.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are edited directly below.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, side, side), icon);
    }
    std::vector<bool> visited(size_t(side) * size_t(side), false);
    std::vector<QPoint> stack;
    // Seeds the fill with all four borders. Corners go in twice; the visited check drops the
    // second one.
    for (int i = 0; i < side; ++i)
        stack.insert(stack.end(), {QPoint(i, 0), QPoint(i, side - 1), QPoint(0, i), QPoint(side - 1, i)});
    // An explicit stack instead of recursion, whose depth could reach the number of pixels (65,536
    // for side 256). Neighbours are pushed unchecked, so the bounds test comes before the index is
    // computed.
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        if (p.x() < 0 || p.y() < 0 || p.x() >= side || p.y() >= side)
            continue;
        const size_t index = size_t(p.y()) * size_t(side) + size_t(p.x());
        if (visited[index])
            continue;
        visited[index] = true;
        uchar* px = bitmap.scanLine(p.y()) + p.x() * 4;
        // A pixel of the mark stops the fill here, so colourless areas enclosed by the mark, such
        // as a white hole, are kept.
        if (!isBackground(px))
            continue;
        std::fill(px, px + 4, 0);
        stack.insert(stack.end(), {QPoint(p.x() - 1, p.y()), QPoint(p.x() + 1, p.y()), QPoint(p.x(), p.y() - 1), QPoint(p.x(), p.y() + 1)});
    }
    int minX = side, minY = side, maxX = -1, maxY = -1;
    for (int y = 0; y < side; ++y) {
        const uchar* row = bitmap.constScanLine(y);
        for (int x = 0; x < side; ++x) {
            if (row[x * 4 + 3] < alphaMark)
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    // With no pixel left the bounds keep their start values (side and -1) and fail this test. So
    // does a mark only one pixel wide or high.
    if (minX >= maxX || minY >= maxY)
        return std::nullopt;
    // For side 256 and bounds x 60 to 200, y 80 to 180: square is 140 + 4 = 144, left is 130 - 72
    // = 58 and top is 58 too. Near the right or bottom edge the intersection trims the square, so
    // the result can be narrower or lower than it.
    const int square = std::max(maxX - minX, maxY - minY) + 4;
    const int left = std::max(0, (minX + maxX) / 2 - square / 2);
    const int top = std::max(0, (minY + maxY) / 2 - square / 2);
    const QRect crop = QRect(left, top, square, square).intersected(bitmap.rect());
    return bitmap.copy(crop);
}

std::optional<QString> asarFile(const QString& archive, const QStringList& path)
{
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray prefix = file.read(16);
    if (prefix.size() < 16)
        return std::nullopt;
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(prefix.constData() + at); };
    // Both numbers are little-endian. headerSize counts from byte 8 and locates the data area;
    // jsonLength is the exact length of the JSON text that starts at byte 16.
    const quint32 headerSize = u32(4);
    const quint32 jsonLength = u32(12);
    if (jsonLength < 1 || jsonLength > maxHeader)
        return std::nullopt;
    const QByteArray json = file.read(jsonLength);
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (json.size() != qsizetype(jsonLength) || !doc.isObject())
        return std::nullopt;
    QJsonObject node = doc.object();
    for (const QString& component : path) {
        // Each folder lists its children under "files". A missing name, or a file in the middle of
        // the path, gives a value that isn't an object and ends the walk. A folder as the last
        // component gets through here but has no size, and is refused below.
        const QJsonValue child = node.value(QLatin1String("files")).toObject().value(component);
        if (!child.isObject())
            return std::nullopt;
        node = child.toObject();
    }
    const QJsonValue size = node.value(QLatin1String("size"));
    const QJsonValue offsetText = node.value(QLatin1String("offset"));
    bool ok = false;
    // The archive stores offsets as strings; an offset given as a JSON number reads as an empty
    // string here and fails the conversion.
    const qint64 offset = offsetText.toString().toLongLong(&ok);
    // Negative values would read from before the data area or with a negative length.
    if (!size.isDouble() || size.toDouble() > maxEntry || size.toDouble() < 0 || !offsetText.isString() || !ok
        || offset < 0)
        return std::nullopt;
    // Entry offsets count from the end of the header: headerSize 1000 and offset 200 lead to byte
    // 1208.
    file.seek(qint64(headerSize) + 8 + offset);
    const qint64 length = qint64(size.toDouble());
    const QByteArray data = file.read(length);
    // A cut-off archive gives fewer bytes and is refused rather than returned in part. A size of 0
    // is valid and gives an empty text.
    if (data.size() != length)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion happens on this assignment, so hasError() can only be asked after it.
    const QString text = decoder(data);
    return decoder.hasError() ? std::nullopt : std::optional(text);
}

// Only the path elements and the first view box are carried over; groups, styles and other shapes
// are dropped, along with what they would have applied to the paths.
std::optional<QByteArray> rebuildSvg(const QString& svg)
{
    static const QRegularExpression pathElement(QStringLiteral(R"(<path\b[^>]*?/?>)"));
    static const QRegularExpression viewBox(QStringLiteral(R"(viewBox="[^"]+")"));
    QString paths;
    for (auto it = pathElement.globalMatch(svg); it.hasNext();) {
        QString element = it.next().captured(0);
        // An opening tag is matched without its closing tag, so it is closed here: <path d="M0 0">
        // becomes <path d="M0 0"/>. Left open, it would make the XML invalid.
        if (!element.endsWith(QLatin1String("/>")))
            element = element.chopped(1) + QStringLiteral("/>");
        paths += element;
    }
    if (paths.isEmpty())
        return std::nullopt;
    const auto box = viewBox.match(svg);
    const QString frame = box.hasMatch() ? box.captured(0) : QStringLiteral(R"(viewBox="0 0 512 512")");
    return (QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" )") + frame
            + QStringLiteral(R"( width="512" height="512" fill="none">)") + paths + QStringLiteral("</svg>"))
        .toUtf8();
}

std::optional<Logo> logo(AgentKind kind)
{
    static QHash<AgentKind, std::optional<Logo>> cache;
    if (const auto it = cache.constFind(kind); it != cache.constEnd())
        return *it;
    std::optional<Logo> found;
    switch (kind) {
    case AgentKind::claude:
        found = claude();
        break;
    case AgentKind::codex:
        found = codex();
        break;
    case AgentKind::opencode:
        found = opencode();
        break;
    // Other kinds have no mark; the empty result is cached like any other.
    default:
        break;
    }
    cache.insert(kind, found);
    return found;
}

} // namespace AgentLogos
