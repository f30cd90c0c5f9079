#pragma once

#include <QObject>
#include <QPoint>

// The pointer anywhere on the desktop, also over other applications' windows. Positions are global
// and device-independent, as QScreen::geometry() and QWindow::geometry() are.
class PointerMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QPoint position() const = 0;
    // A drag is in progress: the primary button is held and a drag-and-drop source is active.
    virtual bool dragInProgress() const = 0;
    // Where the pointer is known only over the app's own windows, finds it now: an opening by a
    // key or a link places the notch by it.
    virtual void locate() { }
    // Callers near a place of interest ask for closer tracking; far away a slower pace saves power.
    virtual void setClose(bool close) { Q_UNUSED(close) }

signals:
    void moved(QPoint position, bool dragging);
    // A button went down at `position` (in whichever window it landed).
    void pressed(QPoint position);
};
