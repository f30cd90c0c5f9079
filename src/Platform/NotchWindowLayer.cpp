#include "Platform/NotchWindowLayer.h"

#include "Platform/WaylandSession.h"
#include "Platform/X11Ewmh.h"

#include <QGuiApplication>
#include <QWindow>

NotchWindowLayer::NotchWindowLayer(QWindow* window)
    : m_window(window)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    // Through XWayland the compositor is the window manager, and places a managed window as it
    // likes (sway floats it in the middle of the screen, and gives it the keyboard): the notch is
    // an override-redirect window there, which stays where the app puts it, above the others, and
    // which a Wayland compositor never focuses for a utility window.
    if (WaylandSession::current() == WaylandSession::Notch::XWayland)
        flags |= Qt::X11BypassWindowManagerHint;
    window->setFlags(flags);
    // Shown without activation, so the user's application keeps the keyboard.
    window->setProperty("_q_showWithoutActivating", true);
}

void NotchWindowLayer::setFrame(const QRect& frame)
{
    if (!m_window || m_window->geometry() == frame)
        return;
    m_window->setGeometry(frame);
    applyInputRegion();
}

QRect NotchWindowLayer::frame() const { return m_window ? m_window->geometry() : QRect(); }

void NotchWindowLayer::setInputRegion(const QRegion& global)
{
    if (global == m_input)
        return;
    m_input = global;
    applyInputRegion();
}

void NotchWindowLayer::setDrawnRegion(const QRegion& global)
{
    if (global == m_drawn)
        return;
    m_drawn = global;
    applyInputRegion();
}

void NotchWindowLayer::applyInputRegion()
{
    if (!m_window || !m_window->handle())
        return;
    const QPoint origin = m_window->geometry().topLeft();
    X11Ewmh::setInputRegion(m_window, m_input.translated(-origin));
    // Without a compositing manager the transparent part of the window would show as a black box.
    if (X11Ewmh::compositingManagerRunning())
        X11Ewmh::setBoundingRegion(m_window, std::nullopt);
    else
        X11Ewmh::setBoundingRegion(m_window, m_drawn.translated(-origin));
}

bool NotchWindowLayer::isVisible() const { return m_window && m_window->isVisible(); }

void NotchWindowLayer::showWithoutFocus()
{
    if (!m_window)
        return;
    m_window->show();
    applyInputRegion();
    if (!m_stateSet) {
        X11Ewmh::keepAboveOnAllDesktops(m_window);
        m_stateSet = true;
    }
}

void NotchWindowLayer::hide()
{
    if (m_window)
        m_window->hide();
    m_stateSet = false;
}

void NotchWindowLayer::takeFocus()
{
    if (!m_window)
        return;
    const uint32_t active = X11Ewmh::activeWindow();
    if (active && active != uint32_t(m_window->winId()))
        m_previousActive = active;
    if (X11::available())
        X11Ewmh::activate(uint32_t(m_window->winId()));
    m_window->requestActivate();
}

bool NotchWindowLayer::hasFocus() const { return m_window && m_window->isActive(); }

void NotchWindowLayer::giveBackFocus()
{
    if (m_previousActive)
        X11Ewmh::activate(m_previousActive);
    m_previousActive = 0;
}
