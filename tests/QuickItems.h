#pragma once

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// The first item under `root`, depth first, whose objectName is `name`; nullptr when none is.
inline QQuickItem* namedItem(QQuickItem* root, const QString& name)
{
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = namedItem(child, name))
            return found;
    }
    return nullptr;
}

// The drop grid's tile of `action` under `root`, shown and laid out; nullptr while the grid isn't
// shown.
inline QQuickItem* dropTile(QQuickItem* root, const QString& action)
{
    for (QQuickItem* child : root->childItems()) {
        if (child->isVisible() && child->width() > 0
            && QString::fromLatin1(child->metaObject()->className()).startsWith(QLatin1String("DropTile"))
            && child->property("action").toString() == action)
            return child;
        if (QQuickItem* found = dropTile(child, action))
            return found;
    }
    return nullptr;
}

inline void collectShown(QQuickItem* item, const QString& name, QList<QQuickItem*>& out)
{
    if (!item->isVisible())
        return;
    if (item->objectName() == name)
        out << item;
    for (QQuickItem* child : item->childItems())
        collectShown(child, name, out);
}

// The shown items of the application's shown windows with that object name.
inline QList<QQuickItem*> shownItems(const QString& name)
{
    QList<QQuickItem*> out;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isVisible())
            collectShown(quick->contentItem(), name, out);
    return out;
}

// Turns the event loop for `ms`, then on until each of the application's exposed Qt Quick windows
// has drawn a frame asked for before the wait (at most 5 s more), so that what a look at their
// items finds next is what is on screen. On a loaded machine a short wait can pass with no frame,
// and two looks then agree on an item still on its way.
inline void waitWithFrame(int ms)
{
    // Shared with the connections: a frame signalled from a render thread arrives queued, and may
    // come in after this returns.
    const auto waiting = std::make_shared<QList<QPointer<QQuickWindow>>>();
    QList<QMetaObject::Connection> links;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isExposed()) {
            *waiting << quick;
            links << QObject::connect(quick, &QQuickWindow::frameSwapped, quick, [waiting, quick] { waiting->removeAll(quick); });
            quick->update();
        }
    QTest::qWait(ms);
    (void)QTest::qWaitFor(
        [&waiting] {
            waiting->removeIf([](const QPointer<QQuickWindow>& w) { return !w || !w->isExposed(); });
            return waiting->isEmpty();
        },
        5000);
    for (const QMetaObject::Connection& link : std::as_const(links))
        QObject::disconnect(link);
}

// Where `item`'s middle is on screen once it has stopped moving (a row sliding into place, a menu
// opening): read every 50 ms, with a frame drawn between two readings, until it holds still, at
// most 40 readings.
inline QPoint restingCentre(QQuickItem* item)
{
    const auto centre = [item] { return item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2)).toPoint(); };
    QPoint at = centre();
    for (int i = 0; i < 40; ++i) {
        waitWithFrame(50);
        const QPoint now = centre();
        if (now == at && i > 4)
            break;
        at = now;
    }
    return at;
}
