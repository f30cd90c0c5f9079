/*
 * Serves the store's current QR image to QML whatever id is requested, shrinking it when a
 * narrower one is wanted.
 */
#include "Views/Tools/QrImageProvider.h"

#include "Widgets/QuickToolsStore.h"

QrImageProvider::QrImageProvider(QuickToolsStore& store)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_store(store)
{
}

QImage QrImageProvider::requestImage(const QString&, QSize* size, const QSize& requestedSize)
{
    // Modules stay square and sharp: scaled by whole pixels only, without smoothing.
    QImage image = m_store.qrImage();
    // Only shrinks: a 200-pixel image asked for at 300 stays 200, leaving enlargement to the view.
    if (!image.isNull() && requestedSize.isValid() && requestedSize.width() < image.width())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::FastTransformation);
    if (size)
        *size = image.size();
    return image;
}
