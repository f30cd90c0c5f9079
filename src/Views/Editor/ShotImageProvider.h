#pragma once

#include <QPointer>
#include <QQuickImageProvider>

class ScreenshotStore;

// Serves the screenshot store's thumbnails beside the closed notch: "image://shot/<n>/<path>"
// (the path URL-encoded, <n> any number that changes when the thumbnails do) is the thumbnail
// cropped to fill the requested size, its corners rounded as `radius` points round a 16-point-high
// thumbnail. Without a thumbnail it gives one clear pixel; the view shows its icon then. Load it
// synchronously: the store lives on the main thread.
class ShotImageProvider final : public QQuickImageProvider {
public:
    static constexpr double radius = 3;

    explicit ShotImageProvider(ScreenshotStore* store)
        : QQuickImageProvider(QQuickImageProvider::Image)
        , m_store(store)
    {
    }
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    QPointer<ScreenshotStore> m_store;
};
