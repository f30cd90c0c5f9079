#pragma once

#include <QQuickAsyncImageProvider>
#include <QThreadPool>

// Serves "image://thumb/<percent-encoded path>": the file's thumbnail at size 80, made on a pool
// of its own (two threads), so neither the main thread nor the job runner ever waits on one; a
// video that stalls holds its thread for at most 3 seconds. A file without a thumbnail answers
// one transparent pixel, and the view keeps its icon. Nothing is cached.
class ThumbnailProvider final : public QQuickAsyncImageProvider {
public:
    ThumbnailProvider();
    ~ThumbnailProvider() override;
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    static constexpr double Size = 80;

private:
    QThreadPool m_pool;
};

// Serves "image://fileicon/<percent-encoded path>": the bundled icon for the file's kind (the
// generic icon name its type registers), or the generic file icon, in white at 75 %.
class FileIconProvider final : public QQuickImageProvider {
public:
    FileIconProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    // The symbol of the table that stands for the file ("_image-x-generic", …, "_file").
    static QString symbolFor(const QString& path);
};
