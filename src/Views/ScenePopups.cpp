#include "Views/ScenePopups.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

// The popup an item of the overlay draws: its item's owner.
const QObject* popupOf(const QQuickItem* item)
{
    for (const QObject* at = item; at; at = at->parent())
        if (at->inherits("QQuickPopup"))
            return at;
    return nullptr;
}

} // namespace

bool ScenePopups::anyOpen(const QQuickWindow* window)
{
    if (!window)
        return false;
    // The popups' items lie in the window's overlay, a child of its content item.
    for (const QQuickItem* layer : window->contentItem()->childItems())
        for (const QQuickItem* item : layer->childItems()) {
            if (!item->inherits("QQuickPopupItem") || !item->isVisible())
                continue;
            const QObject* popup = popupOf(item);
            if (popup && !popup->inherits("QQuickToolTip"))
                return true;
        }
    return false;
}
