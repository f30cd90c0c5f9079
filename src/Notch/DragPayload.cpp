/*
 * Sorts dragged data into files, a raw image or neither, and turns it into files on disk. Local
 * file URLs come before image data in holdsImage, previewURLs and receiveFiles, so preview and
 * delivery agree on which one counts. The questions about a drag look only at names and formats;
 * the image bytes are decoded in receiveFiles, which writes them as a PNG into a folder from
 * dropFolder. Nothing is kept between calls, and a null drag reads as an empty one.
 */
#include "Notch/DragPayload.h"

#include "Support/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QMimeDatabase>

namespace DragPayload {

namespace {

enum class Group { None,
                   Image,
                   Pdf,
                   Video,
                   Audio };

// Goes by the extension alone and never opens the file, so a missing file still gets a group. PDF
// is tested first because its MIME type, application/pdf, has none of the prefixes checked below.
Group groupOf(const QUrl& url)
{
    const QString name = url.fileName();
    if (QFileInfo(name).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return Group::Pdf;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (type.isDefault())
        return Group::None;
    const QString mime = type.name();
    if (mime.startsWith(QLatin1String("image/")))
        return Group::Image;
    if (mime.startsWith(QLatin1String("video/")))
        return Group::Video;
    if (mime.startsWith(QLatin1String("audio/")))
        return Group::Audio;
    return Group::None;
}

QImage imageOf(const QMimeData* drag)
{
    if (!drag)
        return {};
    if (drag->hasImage())
        return qvariant_cast<QImage>(drag->imageData());
    // Without a ready image, the first image/ format that decodes wins; one that fails to load
    // moves on to the next.
    for (const QString& format : drag->formats())
        if (format.startsWith(QLatin1String("image/"))) {
            QImage image;
            if (image.loadFromData(drag->data(format)))
                return image;
        }
    return {};
}

// Format names are enough here; whether the bytes decode shows only in imageOf.
bool hasImageData(const QMimeData* drag)
{
    if (!drag)
        return false;
    if (drag->hasImage())
        return true;
    for (const QString& format : drag->formats())
        if (format.startsWith(QLatin1String("image/")))
            return true;
    return false;
}

QString part(int count, const char* noun)
{
    // 1 gives "1 video", 2 gives "2 videos"; the noun must form its plural with an s.
    return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(noun)).arg(count == 1 ? "" : "s");
}

} // namespace

const QStringList& acceptedTypes()
{
    static const QStringList types = {QStringLiteral("text/uri-list"), QStringLiteral("text/x-moz-url"),
                                      QStringLiteral("text/plain"), QStringLiteral("application/x-qt-image"), QStringLiteral("image/png"),
                                      QStringLiteral("image/jpeg"), QStringLiteral("image/tiff")};
    return types;
}

QList<QUrl> fileURLs(const QMimeData* drag)
{
    QList<QUrl> files;
    if (!drag || !drag->hasUrls())
        return files;
    for (const QUrl& url : drag->urls())
        if (url.isLocalFile())
            files << url;
    return files;
}

bool holdsImage(const QMimeData* drag)
{
    const QList<QUrl> files = fileURLs(drag);
    // A lone file is judged by its name, even when the drag has image data too.
    if (files.size() == 1)
        return groupOf(files.first()) == Group::Image;
    if (files.size() > 1)
        return false;
    return hasImageData(drag);
}

QList<QUrl> previewURLs(const QMimeData* drag)
{
    const QList<QUrl> files = fileURLs(drag);
    if (!files.isEmpty())
        return files;
    // The .png name makes groupOf answer Image, so summary reads "1 image" for raw data.
    if (hasImageData(drag))
        return {QUrl::fromLocalFile(QStringLiteral("/tmp/dragged.png"))};
    return {};
}

QString summary(const QList<QUrl>& urls)
{
    int images = 0, pdfs = 0, videos = 0, audio = 0;
    for (const QUrl& url : urls) {
        switch (groupOf(url)) {
        case Group::Image:
            ++images;
            break;
        case Group::Pdf:
            ++pdfs;
            break;
        case Group::Video:
            ++videos;
            break;
        case Group::Audio:
            ++audio;
            break;
        case Group::None:
            break;
        }
    }
    QStringList parts;
    if (audio)
        parts << part(audio, "audio file");
    if (videos)
        parts << part(videos, "video");
    if (pdfs)
        parts << part(pdfs, "PDF");
    if (images)
        parts << part(images, "image");
    if (!parts.isEmpty())
        return parts.join(QLatin1String(" + "));
    // Reached when no file has a known group: three .zip files give "3 files".
    return part(int(urls.size()), "file");
}

QString dropFolder(const QDateTime& now)
{
    const QString folder
        = Paths::root() + QStringLiteral("/drops/") + now.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    Paths::makePrivateFolder(folder); // a failure shows later as a write that fails
    return folder;
}

// Calls completion exactly once, before returning, on every path; an empty list means nothing was
// delivered.
void receiveFiles(const QMimeData* drag, const std::function<void(QList<QUrl>)>& completion, const QDateTime& now)
{
    const QList<QUrl> files = fileURLs(drag);
    if (!files.isEmpty()) {
        completion(files);
        return;
    }
    const QImage image = imageOf(drag);
    if (image.isNull()) {
        completion({});
        return;
    }
    const QString path = dropFolder(now) + QStringLiteral("/Dropped image.png");
    if (!image.save(path, "PNG")) {
        completion({});
        return;
    }
    completion({QUrl::fromLocalFile(path)});
}

} // namespace DragPayload
