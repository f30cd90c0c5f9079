#include "Views/FileDrag.h"

#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>

FileDrag::FileDrag(QObject* parent)
    : QObject(parent)
{
}

void FileDrag::start(const QStringList& paths, const QImage& image)
{
    if (paths.isEmpty() || m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this, paths, image] {
            m_pending = false;
            // A drag with no button down would wait for a release that has already come.
            if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
                return;
            QList<QUrl> urls;
            for (const QString& path : paths)
                urls << QUrl::fromLocalFile(path);
            auto* data = new QMimeData;
            data->setUrls(urls);
            // Kept by this object; on X11 the platform's drag lets it go once the target is done
            // with the data.
            auto* drag = new QDrag(this);
            drag->setMimeData(data);
            if (!image.isNull()) {
                const QPixmap picture = QPixmap::fromImage(image);
                drag->setPixmap(picture);
                const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
                drag->setHotSpot(QPoint(int(size.width() / 2), int(size.height() / 2)));
            }
            drag->exec(Qt::CopyAction, Qt::CopyAction);
        },
        Qt::QueuedConnection);
}
