#pragma once

#include <QObject>
#include <QRect>

// Other applications' windows as the notch needs them: whether one covers a screen in full-screen
// mode, and when the desktop, the active window, the windows' stacking or a window's state changes
// (after which that answer may differ).
class DesktopWindows : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether another process shows a full-screen window that covers `screen` (within 2 pixels).
    // An unreadable window list counts as no.
    virtual bool hasFullScreenWindow(const QRect& screen) const = 0;

signals:
    // The current desktop, the active window, the stacking or a window's state changed.
    void desktopChanged();
};
