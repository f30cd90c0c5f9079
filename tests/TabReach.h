#pragma once

// Whether Tab reaches every control of a window that the pointer can use: a control that takes
// clicks or typing, or an item that a tap handler or mouse area acts on (a plain item with a
// handler is what Tab misses). `missed` walks the focus chain with Tab, key by key, once round
// the window, and names what it never reached.

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

namespace TabReach {

inline bool pointerUsable(QQuickItem* item)
{
    if (!item->isVisible() || !item->isEnabled())
        return false;
    for (const char* control : {"QQuickAbstractButton", "QQuickComboBox", "QQuickSlider", "QQuickSpinBox"})
        if (item->inherits(control))
            return true;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool();
    if (item->inherits("QQuickMouseArea"))
        return true;
    const QObjectList children = item->children();
    return std::any_of(children.cbegin(), children.cend(), [](QObject* child) {
        return child->inherits("QQuickTapHandler") && child->property("enabled").toBool();
    });
}

inline void collectUsable(QQuickItem* item, QList<QQuickItem*>& found)
{
    if (!item->isVisible())
        return;
    if (pointerUsable(item))
        found << item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        collectUsable(child, found);
}

// The control's class, name and the text that tells it apart.
inline QString describe(QQuickItem* item)
{
    QString text = QString::fromLatin1(item->metaObject()->className());
    if (!item->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(item->objectName());
    for (QQuickItem* at = item; at; at = at->parentItem())
        for (const char* name : {"text", "title", "modelData"})
            if (const QVariant v = at->property(name); v.isValid() && !v.toString().isEmpty())
                return text + QStringLiteral(" (%1)").arg(v.toString());
    return text;
}

inline QStringList missed(QQuickWindow* window)
{
    QList<QQuickItem*> usable;
    collectUsable(window->contentItem(), usable);
    QList<QQuickItem*> reached;
    for (int press = 1; press <= 400; ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        if (!focused || (!reached.isEmpty() && focused == reached.first()))
            break;
        reached << focused;
    }
    QStringList names;
    for (QQuickItem* item : std::as_const(usable)) {
        const bool found = std::any_of(reached.cbegin(), reached.cend(), [item](QQuickItem* focused) {
            return focused == item || item->isAncestorOf(focused);
        });
        if (!found)
            names << describe(item);
    }
    if (usable.isEmpty())
        names << QStringLiteral("(no control found at all)");
    return names;
}

} // namespace TabReach
