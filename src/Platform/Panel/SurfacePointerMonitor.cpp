/*
 * Turns the window's enter, motion, leave and drag events into desktop positions, nearly all of
 * them through moveTo(), which stores the position and emits it. locate() only refreshes the
 * stored position while the pointer is outside, and emits nothing.
 */
#include "Platform/Panel/SurfacePointerMonitor.h"

#include <QDragMoveEvent>
#include <QEnterEvent>
#include <QMouseEvent>

SurfacePointerMonitor::SurfacePointerMonitor(QWindow* window, std::function<QPoint()> origin)
    : m_window(window)
    , m_origin(std::move(origin))
{
    window->installEventFilter(this);
}

void SurfacePointerMonitor::moveTo(std::optional<QPointF> local)
{
    m_inside = local.has_value();
    // Rounded to whole pixels: origin (100, 0) and local (12.6, 5.2) give (113, 5).
    m_position = local ? m_origin() + local->toPoint() : kAway;
    emit moved(m_position, m_dragging);
}

void SurfacePointerMonitor::locate()
{
    if (m_inside || !m_locate)
        return;
    m_position = m_locate().value_or(kAway);
}

bool SurfacePointerMonitor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        moveTo(static_cast<QEnterEvent*>(event)->position());
        break;
    case QEvent::MouseMove:
        moveTo(static_cast<QMouseEvent*>(event)->position());
        break;
    case QEvent::Leave:
        moveTo(std::nullopt);
        break;
    case QEvent::MouseButtonPress:
        emit pressed(m_origin() + static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Set before moveTo(), since moved carries the flag.
        m_dragging = true;
        moveTo(static_cast<QDragMoveEvent*>(event)->position());
        break;
    case QEvent::DragLeave:
    case QEvent::Drop:
        m_dragging = false;
        // After a drop the pointer is still over the window, so its last position stands.
        if (event->type() == QEvent::DragLeave)
            moveTo(std::nullopt);
        break;
    default:
        break;
    }
    // Never consumed: the window still handles each event itself.
    return false;
}
