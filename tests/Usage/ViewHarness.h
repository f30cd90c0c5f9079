#pragma once

// Shows one view of the Halvane module in a window of the offscreen platform (software scene
// graph), so a test can find its items by object name, press its buttons and grab its image.
// The stores are given as singletons before the first view is created. Any QML warning the
// process logs from the first view shown to the end of the test function fails it.
#include "Notch/SymbolImageProvider.h"
#include "QmlWarnings.h"
#include "Views/Actions/ThumbnailProvider.h"
#include "Views/AgentImageProvider.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewSingletons.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <memory>

namespace ViewHarness {

// The stores every view of the test gets (each view has its own engine).
inline QList<OffscreenRenderer::Singleton>& stores()
{
    static QList<OffscreenRenderer::Singleton> list;
    return list;
}

template <class Store>
void registerStore(Store* store) { stores().append(OffscreenRenderer::Singleton(store)); }

inline std::unique_ptr<QQuickView> show(const QString& view, QSize size, const QVariantMap& properties = {})
{
    QmlWarnings::failTest();
    auto window = std::make_unique<QQuickView>();
    window->engine()->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    window->engine()->addImageProvider(QStringLiteral("agent"), new AgentImageProvider);
    window->engine()->addImageProvider(QStringLiteral("thumb"), new ThumbnailProvider);
    window->engine()->addImageProvider(QStringLiteral("fileicon"), new FileIconProvider);
    // Qt 6.4 doesn't look in the resources for modules: "import Halvane" needs the path.
    window->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    window->setColor(Qt::black);
    window->setResizeMode(QQuickView::SizeRootObjectToView);
    for (const OffscreenRenderer::Singleton& s : stores())
        ViewSingletons::provide(*window->engine(), *s.type, s.instance);
    window->setInitialProperties(properties);
    window->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Halvane/") + view + QStringLiteral(".qml")));
    if (window->status() != QQuickView::Ready) {
        qWarning() << window->errors();
        return nullptr;
    }
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// Every item of the view with that object name, in visual-tree order (delegates of repeaters
// and loaders included); hidden ones only when asked.
inline void collect(QQuickItem* item, const QString& name, bool visibleOnly, QList<QQuickItem*>& found)
{
    if (visibleOnly && !item->isVisible())
        return;
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, name, visibleOnly, found);
}

inline QList<QQuickItem*> items(QQuickItem* root, const QString& name, bool visibleOnly = true)
{
    QList<QQuickItem*> found;
    collect(root, name, visibleOnly, found);
    return found;
}

inline QQuickItem* item(QQuickItem* root, const QString& name)
{
    const QList<QQuickItem*> all = items(root, name);
    return all.isEmpty() ? nullptr : all.first();
}

// The visible buttons (items with a `title`) with that title.
inline void collectTitled(QQuickItem* item, const QString& title, QList<QQuickItem*>& found)
{
    if (!item->isVisible())
        return;
    if (item->property("title").toString() == title)
        found.append(item);
    for (QQuickItem* child : item->childItems())
        collectTitled(child, title, found);
}

inline QQuickItem* button(QQuickItem* root, const QString& title)
{
    QList<QQuickItem*> found;
    collectTitled(root, title, found);
    return found.isEmpty() ? nullptr : found.first();
}

inline QStringList texts(QQuickItem* root, const QString& name)
{
    QStringList result;
    for (QQuickItem* i : items(root, name))
        result.append(i->property("text").toString());
    return result;
}

// A real click of the left button at the centre of `target`.
inline void click(QQuickWindow* window, QQuickItem* target)
{
    QVERIFY(target);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// The share of the image's pixels that aren't the background: proof that something was drawn.
inline double drawn(const QImage& image)
{
    const QRgb background = image.pixel(0, 0);
    qint64 count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != background;
    return double(count) / double(image.width() * image.height());
}

} // namespace ViewHarness
