#include "Editor/ShotDocument.h"

#include "Editor/ScreenshotStore.h"
#include "Editor/ShotCanvas.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>

#include <cerrno>
#include <cmath>
#include <malloc.h>
#include <sys/stat.h>

namespace {

// JPEG has no transparency: what is clear lands on white paper, as the file actions do it.
QImage onWhite(const QImage& image)
{
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter p(&paper);
    p.drawImage(0, 0, image);
    p.end();
    return paper;
}

enum class Packing { normal,
                     fast };

std::optional<QByteArray> encode(const QImage& image, Shot::Format format, Packing packing = Packing::normal)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == Shot::Format::jpeg ? "jpeg" : "png");
    if (format == Shot::Format::jpeg)
        writer.setQuality(90);
    // A PNG's quality only picks its compression level: 85 is zlib's fastest, several times
    // quicker than the default for a file larger by a fraction, the same pixels.
    else if (packing == Packing::fast)
        writer.setQuality(85);
    if (!writer.write(format == Shot::Format::jpeg ? onWhite(image) : image))
        return std::nullopt;
    return bytes;
}

// Hands the heap pages an export freed back to the system when it goes out of scope: the
// output picture and its encoding are tens of megabytes, and the allocator would otherwise keep
// them for the process's life.
struct GiveBackHeap {
    GiveBackHeap() = default;
    GiveBackHeap(const GiveBackHeap&) = delete;
    GiveBackHeap& operator=(const GiveBackHeap&) = delete;
    ~GiveBackHeap() { ::malloc_trim(0); }
};

} // namespace

QImage ShotDocument::renderAt(const QSizeF& size, double scale, bool opaque, bool flat)
{
    if (m_image.isNull() || !(scale > 0))
        return {};
    const double w = std::ceil(size.width() * scale - 1e-9), h = std::ceil(size.height() * scale - 1e-9);
    // The custom size is unlimited; an output past this is refused rather than allocated.
    if (!(w >= 1 && h >= 1 && w <= maxRenderSide && h <= maxRenderSide))
        return {};
    QImage out(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    out.fill(opaque ? Qt::white : Qt::transparent);
    QPainter p(&out);
    p.scale(scale, scale);
    ShotCanvas::Options options;
    options.flat = flat;
    ShotCanvas::paintCanvas(p, *this, size, options);
    p.end();
    return out;
}

QImage ShotDocument::render()
{
    const bool opaque = !(m_background.kind == Shot::Background::Kind::none && m_format == Shot::Format::png);
    return renderAt(canvasSize(), m_exportScale, opaque, false);
}

QImage ShotDocument::renderPreview(const QSizeF& size, double scale) { return renderAt(size, scale, false, false); }

// The copies of the shot an export made at its own size (reduced, blurred, pixelated) go when it
// ends: the open editor asks for the sizes it shows.
QImage ShotDocument::renderForExport()
{
    const std::optional<Cache> before = m_cache;
    QImage out = render();
    if (!before || (m_cache && m_cache->crop == before->crop))
        m_cache = before;
    return out;
}

std::optional<QByteArray> ShotDocument::exportData()
{
    const QImage image = renderForExport();
    if (image.isNull())
        return std::nullopt;
    return encode(image, m_format);
}

std::optional<QByteArray> ShotDocument::pngData()
{
    const Shot::Format remembered = m_format;
    setFormat(Shot::Format::png);
    std::optional<QByteArray> data = exportData();
    setFormat(remembered);
    return data;
}

bool ShotDocument::copy()
{
    const GiveBackHeap giveBack;
    const std::optional<QByteArray> data = exportData();
    if (!data)
        return false;
    auto* mime = new QMimeData;
    if (m_format == Shot::Format::jpeg) {
        mime->setData(QStringLiteral("image/jpeg"), *data);
        const QImage image = QImage::fromData(*data, "jpeg");
        if (!image.isNull())
            mime->setImageData(image);
    } else {
        mime->setData(QStringLiteral("image/png"), *data);
    }
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

std::optional<QString> ShotDocument::save(QString* failure)
{
    const GiveBackHeap giveBack;
    const std::optional<QByteArray> data = exportData();
    if (!data || !m_options.chooser)
        return std::nullopt;
    const QString folder = m_sourceUrl.isLocalFile() ? QFileInfo(m_sourceUrl.toLocalFile()).absolutePath() : ScreenshotStore::folder();
    const std::optional<QString> path = m_options.chooser->saveFile(folder, exportName(), m_format);
    if (!path)
        return std::nullopt;
    // Every byte reaches the disk before the old file goes: a failed write (a full disk)
    // leaves the file that was there as it was.
    if (!AtomicFile::replace(*path, *data, AtomicFile::userFileMode())) {
        if (failure)
            *failure = AtomicFile::saveFailure(*path, errno);
        return std::nullopt;
    }
    return path;
}

QString ShotDocument::exportFolder() { return Paths::tmp() + QStringLiteral("/exports"); }

std::optional<QString> ShotDocument::exportToTemp(QString* failure)
{
    // Written as a drag starts, so while the pointer waits; the file lives only for the drag.
    const GiveBackHeap giveBack;
    const QImage image = renderForExport();
    const std::optional<QByteArray> data = image.isNull() ? std::nullopt : encode(image, m_format, Packing::fast);
    if (!data)
        return std::nullopt;
    Paths::ensureTmp();
    Paths::makePrivateFolder(exportFolder());
    const QString path = exportFolder() + QLatin1Char('/') + exportName();
    // Not flushed to the disk: the file serves this drag only. A failed write still leaves the
    // earlier file whole, since only a complete temporary is renamed over it.
    if (!AtomicFile::write(path, *data, AtomicFile::userFileMode())) {
        if (failure)
            *failure = AtomicFile::saveFailure(path, errno);
        return std::nullopt;
    }
    return path;
}

QString ShotDocument::exportName() const
{
    // Only the last extension goes: "a.b.png" is "a.b".
    const QString base = m_sourceUrl.isEmpty() ? QStringLiteral("Screenshot") : QFileInfo(m_sourceUrl.path()).completeBaseName();
    return base + QStringLiteral(" (edited).") + (m_format == Shot::Format::jpeg ? QStringLiteral("jpg") : QStringLiteral("png"));
}
