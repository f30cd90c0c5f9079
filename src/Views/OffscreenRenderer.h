#pragma once

#include "Support/Failure.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QObject;

// Renders one view of the Halvane module into an image without showing anything: the view is
// created in its own engine with the given stores as its singletons, hosted at the given size in
// a window that the software scene graph draws straight into the image, left to settle, then
// drawn once. Needs a QGuiApplication but no display (the command-line tool and the tests run it
// with QT_QPA_PLATFORM=offscreen). It switches the process to the software scene graph before
// its first window, so the notch application never calls it.
class OffscreenRenderer {
public:
    // A store the view reads, under its own type (a singleton of the module: ViewStores).
    struct Singleton {
        template <class Store>
        Singleton(Store* store)
            : type(&Store::staticMetaObject)
            , instance(store)
        {
        }
        Singleton(const QMetaObject* type, QObject* store)
            : type(type)
            , instance(store)
        {
        }
        const QMetaObject* type;
        QObject* instance;
    };

    struct Options {
        QVariantMap properties; // initial properties of the view (required ones included)
        QList<Singleton> singletons;
        int settleMs = 400; // time for images, layouts and entry animations before the grab
        QColor background = Qt::transparent;
        qreal scale = 1; // pixels per device-independent pixel of the image
    };

    // A view file of the module by its name: "LiveActivityView" → its qrc URL.
    static QUrl view(const QString& name);

    // The view at `source` (an Item) rendered at `size` in device-independent pixels; the image
    // has `options.scale` times as many pixels each way.
    static Result<QImage> render(const QUrl& source, QSize size, const Options& options);
    static Result<QImage> render(const QUrl& source, QSize size);

    // Writes the image as PNG; the failure names the path.
    static Result<void> writePng(const QImage& image, const QString& path);
};
