#include "Editor/ShotDocument.h"

#include "Editor/ScreenshotStore.h"
#include "Editor/EditorText.h"
#include "Editor/ShotCanvas.h"
#include "Support/AtomicFile.h"
#include "Support/HeapTrim.h"
#include "Support/Paths.h"
#include "Support/WorkPool.h"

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
    ~GiveBackHeap() { HeapTrim::now(); }
};

QString extensionOf(Shot::Format format) { return format == Shot::Format::jpeg ? QStringLiteral("jpg") : QStringLiteral("png"); }

// What the clipboard gets: the encoding, and for a JPEG the picture read back from it.
struct ForClipboard {
    std::optional<QByteArray> data;
    QImage readBack;
};

ForClipboard encodeForClipboard(const QImage& image, Shot::Format format)
{
    const GiveBackHeap giveBack;
    ForClipboard out{encode(image, format), {}};
    if (out.data && format == Shot::Format::jpeg)
        out.readBack = QImage::fromData(*out.data, "jpeg");
    return out;
}

void putOnClipboard(const ForClipboard& encoded, Shot::Format format)
{
    auto* mime = new QMimeData;
    if (format == Shot::Format::jpeg) {
        mime->setData(QStringLiteral("image/jpeg"), *encoded.data);
        if (!encoded.readBack.isNull())
            mime->setImageData(encoded.readBack);
    } else {
        mime->setData(QStringLiteral("image/png"), *encoded.data);
    }
    QGuiApplication::clipboard()->setMimeData(mime);
}

// Encodes and writes off the main thread. A durable write reaches the disk before it replaces
// the file that was there, so a failed one (a full disk) leaves that file as it was.
ShotDocument::Written writeOut(const QImage& image, Shot::Format format, Packing packing, const QString& path, bool durable)
{
    const GiveBackHeap giveBack;
    const std::optional<QByteArray> data = image.isNull() ? std::nullopt : encode(image, format, packing);
    if (!data)
        return {};
    if (!durable) {
        Paths::ensureTmp();
        Paths::makePrivateFolder(QFileInfo(path).absolutePath());
    }
    const bool written = durable ? AtomicFile::replace(path, *data, AtomicFile::userFileMode())
                                 : AtomicFile::write(path, *data, AtomicFile::userFileMode());
    if (!written)
        return {std::nullopt, AtomicFile::saveFailure(path, errno)};
    return {path, {}};
}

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

QImage ShotDocument::render() { return renderFor(m_format); }

QImage ShotDocument::renderFor(Shot::Format format)
{
    const bool opaque = !(m_background.kind == Shot::Background::Kind::none && format == Shot::Format::png);
    return renderAt(canvasSize(), m_exportScale, opaque, false);
}

bool ShotDocument::canExport() const
{
    if (m_image.isNull() || !(m_exportScale > 0))
        return false;
    const QSizeF size = canvasSize();
    const double w = std::ceil(size.width() * m_exportScale - 1e-9), h = std::ceil(size.height() * m_exportScale - 1e-9);
    return w >= 1 && h >= 1 && w <= maxRenderSide && h <= maxRenderSide;
}

QImage ShotDocument::renderPreview(const QSizeF& size, double scale) { return renderAt(size, scale, false, false); }

// The copies of the shot an export made at its own size (reduced, blurred, pixelated) go when it
// ends: the open editor asks for the sizes it shows.
QImage ShotDocument::renderForExport(Shot::Format format)
{
    const std::optional<Cache> before = m_cache;
    QImage out = renderFor(format);
    if (!before || (m_cache && m_cache->crop == before->crop))
        m_cache = before;
    return out;
}

std::optional<QByteArray> ShotDocument::exportData()
{
    const QImage image = renderForExport(m_format);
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
    const QImage image = renderForExport(m_format);
    if (image.isNull())
        return false;
    const ForClipboard encoded = encodeForClipboard(image, m_format);
    if (!encoded.data)
        return false;
    putOnClipboard(encoded, m_format);
    return true;
}

std::shared_ptr<ShotDocument> ShotDocument::detachedCopy() const
{
    // The fonts a headline needs are registered here, on the main thread, before any other
    // thread draws one.
    EditorText::ensureFonts();
    Options options;
    options.recordAndSave = false;
    auto copy = std::make_shared<ShotDocument>(m_defaults, options);
    copy->m_image = m_image;
    copy->m_sourceUrl = m_sourceUrl;
    copy->m_crop = m_crop;
    copy->m_annotations = m_annotations;
    copy->m_texts = m_texts;
    copy->m_preset = m_preset;
    copy->m_customSize = m_customSize;
    copy->m_background = m_background;
    copy->m_padding = m_padding;
    copy->m_radius = m_radius;
    copy->m_shadow = m_shadow;
    copy->m_windowFrame = m_windowFrame;
    copy->m_scale = m_scale;
    copy->m_tilt = m_tilt;
    copy->m_placement = m_placement;
    copy->m_tool = m_tool;
    copy->m_color = m_color;
    copy->m_strokeWidth = m_strokeWidth;
    copy->m_selection = m_selection;
    copy->m_draft = m_draft;
    copy->m_selectedText = m_selectedText;
    copy->m_format = m_format;
    copy->m_exportScale = m_exportScale;
    copy->m_cache = m_cache; // the filtered copies made so far, shared
    copy->m_keep = m_keep;
    // Owned by no thread: the work pool draws with it and lets it go.
    copy->moveToThread(nullptr);
    return copy;
}

bool ShotDocument::copyInBackground(std::function<void(bool)> done)
{
    // The picture as it is at the key press is drawn and encoded (seconds for a 4K PNG) on the
    // work pool while the editor goes on answering.
    if (!canExport())
        return false;
    const Shot::Format format = m_format;
    const int serial = ++m_copySerial;
    WorkPool::inBackground(
        this,
        [copy = detachedCopy(), format] {
            const QImage image = copy->renderForExport(format);
            return image.isNull() ? ForClipboard{} : encodeForClipboard(image, format);
        },
        [this, serial, format, done = std::move(done)](const ForClipboard& encoded) {
            // A later copy's picture is the one the user wants on the clipboard.
            const bool copied = encoded.data && serial == m_copySerial;
            if (copied)
                putOnClipboard(encoded, format);
            done(copied);
        });
    return true;
}

std::pair<QString, Shot::Format> ShotDocument::savedAs(const QString& path, Shot::Format chosen)
{
    // The typed name wins: "a.png" holds a PNG whatever format was chosen; a name without a
    // picture's extension gets the chosen format's.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("png"))
        return {path, Shot::Format::png};
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return {path, Shot::Format::jpeg};
    return {path + QLatin1Char('.') + extensionOf(chosen), chosen};
}

bool ShotDocument::save(Written::Done done)
{
    if (!m_options.chooser || !canExport())
        return false; // no panel without a picture to save
    const QString folder = m_sourceUrl.isLocalFile() ? QFileInfo(m_sourceUrl.toLocalFile()).absolutePath() : ScreenshotStore::folder();
    const std::optional<QString> chosen = m_options.chooser->saveFile(folder, exportName(), m_format);
    if (!chosen)
        return false;
    const auto [path, format] = savedAs(*chosen, m_format);
    WorkPool::inBackground(
        this,
        [copy = detachedCopy(), format, path] {
            return writeOut(copy->renderForExport(format), format, Packing::normal, path, true);
        },
        [done = std::move(done)](const Written& written) { done(written); });
    return true;
}

QString ShotDocument::exportFolder() { return Paths::tmp() + QStringLiteral("/exports"); }

// Written as a drag starts, so while the pointer waits; the file lives only for the drag. Not
// flushed to the disk: the file serves this drag only. A failed write still leaves the earlier
// file whole, since only a complete temporary is renamed over it.
std::optional<QString> ShotDocument::exportToTemp(QString* failure)
{
    const Written written = writeOut(renderForExport(m_format), m_format, Packing::fast, exportFolder() + QLatin1Char('/') + exportName(), false);
    if (failure)
        *failure = written.failure;
    return written.path;
}

bool ShotDocument::exportToTempInBackground(Written::Done done)
{
    if (!canExport())
        return false;
    WorkPool::inBackground(
        this,
        [copy = detachedCopy(), format = m_format, path = exportFolder() + QLatin1Char('/') + exportName()] {
            return writeOut(copy->renderForExport(format), format, Packing::fast, path, false);
        },
        [done = std::move(done)](const Written& written) { done(written); });
    return true;
}

QString ShotDocument::exportName() const
{
    // Only the last extension goes: "a.b.png" is "a.b".
    const QString base = m_sourceUrl.isEmpty() ? QStringLiteral("Screenshot") : QFileInfo(m_sourceUrl.path()).completeBaseName();
    return base + QStringLiteral(" (edited).") + extensionOf(m_format);
}
