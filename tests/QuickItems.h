#pragma once

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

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

// Where `item`'s middle is on screen once it has stopped moving (a row sliding into place, a menu
// opening): read every 50 ms until it holds still, at most 2 s.
inline QPoint restingCentre(QQuickItem* item)
{
    const auto centre = [item] { return item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2)).toPoint(); };
    QPoint at = centre();
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(50);
        const QPoint now = centre();
        if (now == at && i > 4)
            break;
        at = now;
    }
    return at;
}
