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
