#pragma once

#include <QQuickItem>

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
