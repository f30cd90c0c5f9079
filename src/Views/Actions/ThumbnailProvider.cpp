/*
 * Two image providers that take a percent-encoded path as their id. Thumbnails are asynchronous:
 * the request returns a response at once, a pool thread makes the image, and a queued call hands
 * it over on the response's own thread. File icons are rendered directly within the request, from
 * the file's name alone.
 */
#include "Views/Actions/ThumbnailProvider.h"

#include "Actions/FileOps.h"
#include "Support/Symbols.h"

#include <QMimeDatabase>
#include <QPointer>
#include <QRunnable>
#include <QUrl>

namespace {

// Decodes the escapes as UTF-8: "a%20b" becomes "a b".
QString pathOf(const QString& id) { return QUrl::fromPercentEncoding(id.toUtf8()); }

class ThumbnailResponse final : public QQuickImageResponse {
public:
    void deliver(const QImage& image)
    {
        // The image must be stored before finished() is emitted, because the engine answers that
        // signal by asking for the texture.
        m_image = image;
        emit finished();
    }
    // No thumbnail is an ordinary answer (audio, unreadable files), not an error to log: it is
    // one transparent pixel, which the view takes as "keep the icon".
    QQuickTextureFactory* textureFactory() const override
    {
        if (!m_image.isNull())
            return QQuickTextureFactory::textureFactoryForImage(m_image);
        QImage none(1, 1, QImage::Format_ARGB32_Premultiplied);
        none.fill(Qt::transparent);
        return QQuickTextureFactory::textureFactoryForImage(none);
    }

private:
    QImage m_image;
};

} // namespace

ThumbnailProvider::ThumbnailProvider() { m_pool.setMaxThreadCount(2); }

// Blocks until the started thumbnails are done, so no task outlives the provider.
ThumbnailProvider::~ThumbnailProvider() { m_pool.waitForDone(); }

QQuickImageResponse* ThumbnailProvider::requestImageResponse(const QString& id, const QSize&)
{
    auto* response = new ThumbnailResponse;
    // The response lives on the main thread; the image reaches it there.
    QPointer<ThumbnailResponse> target(response);
    // The path is decoded and captured by value, since `id` is a reference that may be gone when
    // the task runs.
    m_pool.start([target, path = pathOf(id)] {
        const QImage image = FileOps::thumbnail(path, Size);
        QMetaObject::invokeMethod(
            target.data(),
            [target, image] {
                if (target)
                    target->deliver(image);
            },
            Qt::QueuedConnection);
    });
    return response;
}

FileIconProvider::FileIconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QString FileIconProvider::symbolFor(const QString& path)
{
    static const QMimeDatabase db;
    // MatchExtension looks at the name only, so the file is never opened.
    const QMimeType type = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const QString name = QLatin1Char('_') + type.genericIconName();
    // The default type means the extension told nothing; a type whose icon isn't in the symbol
    // table also ends at "_file".
    return type.isDefault() || !Symbols::isKnown(name) ? QStringLiteral("_file") : name;
}

QImage FileIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    // A size with a zero side is valid yet empty, so 40×0 also gives 52×52.
    const QSize want = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(52, 52);
    const QImage image = Symbols::render(symbolFor(pathOf(id)), want, QColor::fromRgbF(1, 1, 1, 0.75f));
    if (size)
        *size = image.size();
    return image;
}
