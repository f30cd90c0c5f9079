// The artwork of MediaStore: read from a local file off the main thread, or downloaded, both
// bounded in size; applied only while the track it was asked for is still the current one.
#include "Widgets/MediaStore.h"
#include "Platform/Screen/ShownImage.h"
#include "Support/WorkPool.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

QImage readImageFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MediaStore::ArtworkMaxBytes)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Read past the cap only to see that the file grew meanwhile.
    const QByteArray data = file.read(MediaStore::ArtworkMaxBytes + 1);
    if (data.size() > MediaStore::ArtworkMaxBytes)
        return {};
    return ShownImage::eightBit(QImage::fromData(data));
}

} // namespace

void MediaStore::loadArtworkIfNeeded()
{
    if (!m_track)
        return;
    // The raw player value, title and album; the bus name tells apart two players in one role.
    const QString key = raw(m_track->player) + QLatin1Char('|') + m_track->title + QLatin1Char('|') + m_track->album
        + QLatin1Char('|') + m_track->busName;
    if (m_artworkKey == key)
        return; // asked already, also when it failed
    m_artworkKey = key;
    setArtwork(std::nullopt);
    const QUrl url(m_track->artUrl, QUrl::StrictMode);
    if (!url.isValid())
        return;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file") && url.isLocalFile())
        readArtworkFile(url.toLocalFile(), key);
    else if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        downloadArtwork(url, key);
}

void MediaStore::readArtworkFile(const QString& path, const QString& key)
{
    WorkPool::inBackground(
        this, [path] { return readImageFile(path); }, [this, key](const QImage& image) { artworkArrived(key, image); });
}

void MediaStore::downloadArtwork(const QUrl& url, const QString& key)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(ArtworkTimeoutMs);
    QNetworkReply* reply = m_network->get(request);
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge] {
        body->append(reply->read(ArtworkMaxBytes + 1 - body->size()));
        if (body->size() > ArtworkMaxBytes && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, tooLarge, key] {
        reply->deleteLater();
        if (*tooLarge || reply->error() != QNetworkReply::NoError)
            return;
        body->append(reply->read(ArtworkMaxBytes + 1 - body->size()));
        if (body->size() > ArtworkMaxBytes)
            return;
        // Decoded off the main thread, as a file's is.
        WorkPool::inBackground(
            this, [body] { return ShownImage::eightBit(QImage::fromData(*body)); },
            [this, key](const QImage& image) { artworkArrived(key, image); });
    });
}

void MediaStore::artworkArrived(const QString& key, const QImage& image)
{
    // A late answer for an earlier track is dropped.
    if (image.isNull() || m_artworkKey != key)
        return;
    setArtwork(image);
}
