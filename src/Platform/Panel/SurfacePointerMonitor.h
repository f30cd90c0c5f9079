#pragma once

#include "Platform/PointerMonitor.h"

#include <QPointer>
#include <QWindow>

#include <functional>
#include <optional>

// The pointer as the notch's own surface sees it: a Wayland client learns where the pointer is
// only while it is over one of its surfaces (and through XWayland the X server's pointer stops
// where it left the X windows), so it is followed through the window's enter, motion and leave;
// once it left, it is reported far away.
class SurfacePointerMonitor final : public PointerMonitor {
    Q_OBJECT
public:
    // `origin`: the window's top-left corner on the desktop, as the panel placed it.
    SurfacePointerMonitor(QWindow* window, std::function<QPoint()> origin);
    QPoint position() const override { return m_position; }
    // A press the window didn't see: a click in another application's window.
    void pressedElsewhere() { emit pressed(kAway); }
    // Where the pointer is once it has left the window: asked of `locate` (nothing where it can't
    // tell), and kept until the pointer comes back or the next asking.
    void setLocate(std::function<std::optional<QPoint>()> locate) { m_locate = std::move(locate); }
    void locate() override;
    bool dragInProgress() const override { return m_dragging; }

    static constexpr QPoint kAway{-100000, -100000};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveTo(std::optional<QPointF> local);
    QPointer<QWindow> m_window;
    std::function<QPoint()> m_origin;
    std::function<std::optional<QPoint>()> m_locate;
    QPoint m_position = kAway;
    bool m_inside = false;
    bool m_dragging = false;
};
