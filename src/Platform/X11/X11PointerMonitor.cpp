#include "Platform/X11/X11PointerMonitor.h"

#include "Platform/X11/X11.h"

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <utility>

namespace {

constexpr uint16_t kAnyButton = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;

} // namespace

X11PointerMonitor::X11PointerMonitor(QObject* parent)
    : PointerMonitor(parent)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &X11PointerMonitor::poll);
    m_rawQuiet.setSingleShot(true);
    m_rawQuiet.setTimerType(Qt::PreciseTimer);
    m_rawQuiet.setInterval(kRawQuietMs);
    connect(&m_rawQuiet, &QTimer::timeout, this, &X11PointerMonitor::quietEnded);
    if (!X11::available())
        return;
    m_connection = X11::connection();
    m_root = X11::root();
    if (selectRawEvents())
        QCoreApplication::instance()->installNativeEventFilter(this);
    reschedule();
    poll();
}

X11PointerMonitor::~X11PointerMonitor()
{
    if (m_xinputOpcode >= 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11PointerMonitor::selectRawEvents()
{
    xcb_connection_t* c = X11::connection();
    const xcb_query_extension_reply_t* ext = c ? xcb_get_extension_data(c, &xcb_input_id) : nullptr;
    if (!ext || !ext->present)
        return false;
    // Master devices only: Qt keeps its own selection for all devices on the root window.
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } events{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
             XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS
                 | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    xcb_generic_error_t* error
        = xcb_request_check(c, xcb_input_xi_select_events_checked(c, X11::root(), 1, &events.head));
    if (error) {
        std::free(error);
        return false;
    }
    m_xinputOpcode = ext->major_opcode;
    return true;
}

void X11PointerMonitor::reschedule()
{
    // Raw events report every move, near the notch as far from it: a fast look is needed only
    // without them, or while a button is held (a drag's grab may hold the raw events back).
    const bool often = (m_close && m_xinputOpcode < 0) || m_buttons;
    if (often)
        m_timer.start(kCloseIntervalMs);
    else if (m_xinputOpcode < 0)
        m_timer.start(kFarIntervalMs);
    else
        m_timer.stop();
}

bool X11PointerMonitor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (m_xinputOpcode < 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    // The pointer entered or left a window of the app: also when it was warped there, which
    // sends no raw event.
    if (type == XCB_ENTER_NOTIFY || type == XCB_LEAVE_NOTIFY) {
        rawEvent();
        return false;
    }
    if (type != XCB_GE_GENERIC)
        return false;
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (generic->extension != m_xinputOpcode)
        return false;
    switch (generic->event_type) {
    case XCB_INPUT_RAW_BUTTON_PRESS: {
        // A tap (a touchpad's, a quick click) may be released before the look: the press is kept
        // until then. One the look has already seen held isn't kept twice.
        const uint32_t button = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event)->detail;
        if (button >= 1 && button <= 3 && !(m_buttons & (XCB_KEY_BUT_MASK_BUTTON_1 << (button - 1))))
            m_pressUnseen = true;
        rawEvent();
        break;
    }
    case XCB_INPUT_RAW_MOTION:
    case XCB_INPUT_RAW_BUTTON_RELEASE:
        rawEvent();
        break;
    default:
        break;
    }
    return false; // Qt may want them too
}

// The look is taken from the event loop, not inside Qt's event handling: what the move sets off
// (the notch opening) runs as after any other event.
void X11PointerMonitor::rawEvent()
{
    if (m_rawQuiet.isActive()) {
        m_rawMissed = true;
        return;
    }
    m_rawQuiet.start();
    QMetaObject::invokeMethod(this, &X11PointerMonitor::poll, Qt::QueuedConnection);
}

void X11PointerMonitor::quietEnded()
{
    if (!std::exchange(m_rawMissed, false))
        return;
    m_rawQuiet.start();
    poll();
}

void X11PointerMonitor::setClose(bool close)
{
    if (m_close == close)
        return;
    m_close = close;
    if (m_connection)
        reschedule();
}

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
    xcb_connection_t* c = m_connection;
    if (!c)
        return;
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, m_root), nullptr);
    if (!reply)
        return;
    const QPoint position = X11::toLogical(QPoint(reply->root_x, reply->root_y));
    const uint16_t buttons = reply->mask & kAnyButton;
    std::free(reply);

    const bool pressedNow = (buttons & ~m_buttons) | std::exchange(m_pressUnseen, false);
    const bool primaryHeld = buttons & XCB_KEY_BUT_MASK_BUTTON_1;
    const bool dragging = primaryHeld && (m_dragging || dndSourceActive());
    const bool changed = position != m_position || dragging != m_dragging;
    const bool buttonsChanged = bool(buttons) != bool(m_buttons);
    m_buttons = buttons;
    if (buttonsChanged)
        reschedule();
    m_position = position;
    m_dragging = dragging;
    if (pressedNow)
        emit pressed(position);
    if (changed)
        emit moved(position, dragging);
}
