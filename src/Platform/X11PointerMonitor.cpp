/*
 * Asks the X server for the pointer's position and buttons on a timer, compares the answer with
 * the last one and emits pressed or moved only on a difference. The timer runs fast while the
 * pointer is flagged close or a button is held, and slowly otherwise. Without X11 it is never
 * started.
 */
#include "Platform/X11PointerMonitor.h"

#include "Platform/X11.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

constexpr uint16_t kAnyButton = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;

} // namespace

X11PointerMonitor::X11PointerMonitor(QObject* parent)
    : PointerMonitor(parent)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &X11PointerMonitor::poll);
    if (!X11::available())
        return;
    m_timer.start(kFarIntervalMs);
    poll();
}

void X11PointerMonitor::setClose(bool close)
{
    if (m_close == close)
        return;
    m_close = close;
    if (X11::available())
        m_timer.start(close || m_buttons ? kCloseIntervalMs : kFarIntervalMs);
}

// An XDND source owns this selection during its drag. The query waits for the server, so poll
// makes it only while the primary button is held and no drag is known yet.
bool X11PointerMonitor::dndSourceActive() const
{
    xcb_connection_t* c = X11::connection();
    const X11::Atom selection = X11::atom("XdndSelection");
    if (!c || !selection)
        return false;
    xcb_get_selection_owner_reply_t* reply
        = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

void X11PointerMonitor::poll()
{
    xcb_connection_t* c = X11::connection();
    if (!c)
        return;
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, X11::root()), nullptr);
    if (!reply)
        return;
    const QPoint position(reply->root_x, reply->root_y);
    const uint16_t buttons = reply->mask & kAnyButton;
    std::free(reply);

    // A second button counts too: 0x100 held before and 0x500 now leaves 0x400, a new press.
    const bool pressedNow = buttons & ~m_buttons;
    const bool primaryHeld = buttons & XCB_KEY_BUT_MASK_BUTTON_1;
    const bool dragging = primaryHeld && (m_dragging || dndSourceActive());
    const bool changed = position != m_position || dragging != m_dragging;
    if (bool(buttons) != bool(m_buttons))
        m_timer.setInterval(m_close || buttons ? kCloseIntervalMs : kFarIntervalMs);
    // Stored before the signals go out, so a slot that asks for position() gets the new value.
    m_buttons = buttons;
    m_position = position;
    m_dragging = dragging;
    if (pressedNow)
        emit pressed(position);
    if (changed)
        emit moved(position, dragging);
}
