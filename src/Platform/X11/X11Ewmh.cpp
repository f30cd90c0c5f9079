/*
 * Speaks the window manager's protocols for the notch: window states, stacking, focus, input and
 * bounding shapes, startup notification, and the list of windows on the desktop. The X11Ewmh
 * functions keep no state apart from the launch id; each reads properties afresh or sends a
 * request, and gives up quietly without a connection. X11DesktopWindows adds the live side: it
 * listens for property changes on the root and on other applications' windows and emits
 * desktopChanged(), after which hasFullScreenWindow() asks the server again.
 */
#include "Platform/X11/X11Ewmh.h"

#include <QCoreApplication>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace X11Ewmh {

namespace {

constexpr uint32_t kStateAdd = 1;
// Requests marked as a pager's count as the user's own wish, so window managers tend to follow
// them more readily than those of an ordinary application.
constexpr uint32_t kSourcePager = 2;

} // namespace

void keepAboveOnAllDesktops(QWindow* window)
{
    if (!X11::available() || !window)
        return;
    // winId() creates the native window if there is none yet. Window managers act on these
    // messages for mapped windows, so call this once the window is shown.
    const X11::Window id = X11::Window(window->winId());
    const X11::Atom state = X11::atom("_NET_WM_STATE");
    // One state message has room for two states, so the four go out in two messages.
    X11::sendRootMessage(
        id, state, {kStateAdd, X11::atom("_NET_WM_STATE_ABOVE"), X11::atom("_NET_WM_STATE_STICKY"), kSourcePager, 0});
    X11::sendRootMessage(id, state,
                         {kStateAdd, X11::atom("_NET_WM_STATE_SKIP_TASKBAR"), X11::atom("_NET_WM_STATE_SKIP_PAGER"), kSourcePager, 0});
    // The desktop number with all bits set stands for all desktops.
    X11::sendRootMessage(id, X11::atom("_NET_WM_DESKTOP"), {0xFFFFFFFFu, kSourcePager, 0, 0, 0});
}

namespace {

QList<xcb_rectangle_t> pixelRects(QWindow* window, const QRegion& region)
{
    const qreal ratio = window->devicePixelRatio();
    QList<xcb_rectangle_t> rects;
    for (const QRect& r : region) {
        // Shapes are sent in device pixels, relative to the window: at ratio 2, a rectangle at
        // 10,0 of 100 by 30 becomes one at 20,0 of 200 by 60.
        const QRect px(QPoint(qRound(r.x() * ratio), qRound(r.y() * ratio)),
                       QSize(qRound(r.width() * ratio), qRound(r.height() * ratio)));
        rects.append({int16_t(px.x()), int16_t(px.y()), uint16_t(px.width()), uint16_t(px.height())});
    }
    return rects;
}

} // namespace

void setInputRegion(QWindow* window, const QRegion& region)
{
    xcb_connection_t* c = X11::connection();
    if (!c || !window)
        return;
    const QList<xcb_rectangle_t> rects = pixelRects(window, region);
    // Replaces the earlier input shape. An empty region sends no rectangles, which leaves the
    // window without any input area, so clicks go to what lies beneath. The server sorts out
    // overlaps, as the rectangles are declared unsorted.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         X11::Window(window->winId()), 0, 0, uint32_t(rects.size()), rects.constData());
    xcb_flush(c);
}

// A window manager may put the window inside a frame of its own, which would still catch the
// clicks the window lets through. This copies the window's input shape onto that frame. It is a
// copy, not a link, so it has to be repeated after setInputRegion or when the frame changes.
void shareInputShapeWithFrame(QWindow* window)
{
    xcb_connection_t* c = X11::connection();
    if (!c || !window)
        return;
    const auto id = X11::Window(window->winId());
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
    if (!tree)
        return;
    const xcb_window_t parent = tree->parent;
    const xcb_window_t root = tree->root;
    std::free(tree);
    // Directly under the root there is no frame, and the root's own shape must not be touched.
    if (parent == XCB_NONE || parent == root)
        return;
    // Where the window sits in its frame.
    xcb_get_geometry_reply_t* place = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    if (!place)
        return;
    // The reported position is that of the border's outer corner, while shapes count from inside
    // the border: at x 4 with a border of 1, the shape goes to 5.
    const auto x = int16_t(place->x + place->border_width);
    const auto y = int16_t(place->y + place->border_width);
    std::free(place);
    xcb_shape_combine(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_SHAPE_SK_INPUT, parent, x, y, id);
    xcb_flush(c);
}

void setBoundingRegion(QWindow* window, const std::optional<QRegion>& region)
{
    xcb_connection_t* c = X11::connection();
    if (!c || !window)
        return;
    const auto id = X11::Window(window->winId());
    // No region and an empty one differ: without a region the shape is removed and the window is
    // its full rectangle again, while an empty region leaves nothing of it to see.
    if (!region) {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
    } else {
        const QList<xcb_rectangle_t> rects = pixelRects(window, *region);
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             uint32_t(rects.size()), rects.constData());
    }
    xcb_flush(c);
}

bool compositingManagerRunning()
{
    xcb_connection_t* c = X11::connection();
    if (!c)
        return false;
    // The selection is named after the X screen; the notch lives on the first (Xinerama/RandR
    // desktops have only one).
    xcb_get_selection_owner_reply_t* reply
        = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, X11::atom("_NET_WM_CM_S0")), nullptr);
    // A compositing manager holds this selection for as long as it runs, so an owner means one is
    // there.
    const bool owned = reply && reply->owner != XCB_NONE;
    free(reply);
    return owned;
}

X11::Window activeWindow()
{
    const auto ids = X11::cardinals(X11::root(), X11::atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return ids.isEmpty() ? 0 : ids.first();
}

void activate(X11::Window window)
{
    // The server's time marks this as a fresh action of the user; window managers may refuse focus
    // to a request that looks older than the last one.
    if (window)
        X11::sendRootMessage(window, X11::atom("_NET_ACTIVE_WINDOW"), {kSourcePager, X11::serverTime(), 0, 0, 0});
}

void raise(X11::Window window)
{
    if (window)
        X11::sendRootMessage(window, X11::atom("_NET_RESTACK_WINDOW"), {kSourcePager, 0, XCB_STACK_MODE_ABOVE, 0, 0});
}

void focus(X11::Window window, uint32_t time)
{
    xcb_connection_t* c = X11::connection();
    if (!c || !window)
        return;
    // Goes straight to the server, past the window manager. The server ignores a time earlier than
    // the last focus change, and if the window later disappears the focus follows the pointer's
    // window.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, time);
    xcb_flush(c);
}

void dropFocus()
{
    xcb_connection_t* c = X11::connection();
    if (!c)
        return;
    // With the focus on no window, keys are discarded until some window is given the focus again.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
    xcb_flush(c);
}

bool desktopWindowsSupported()
{
    return X11::cardinals(X11::root(), X11::atom("_NET_SUPPORTED"), XCB_ATOM_ATOM)
        .contains(X11::atom("_NET_WM_WINDOW_TYPE_DESKTOP"));
}

namespace {

QByteArray& launchId()
{
    // Made on first use, so it is ready whichever static initialiser asks for it first.
    static QByteArray id;
    return id;
}

} // namespace

void setLaunchStartupId(const QByteArray& id) { launchId() = id; }

QByteArray launchStartupId() { return launchId(); }

std::optional<uint32_t> startupTime(const QByteArray& id)
{
    // The last match counts, since the text before it may contain the same letters. In
    // app-12_TIME4567 the match is at 6, and the digits from 11 on give 4567.
    const qsizetype at = id.lastIndexOf("_TIME");
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const uint32_t time = id.mid(at + 5).toUInt(&ok);
    // Zero is refused because it means the current time in X11 and would say nothing about the
    // launch; so are digits that don't fit 32 bits.
    return ok && time ? std::optional<uint32_t>(time) : std::nullopt;
}

void completeStartup(const QByteArray& id)
{
    xcb_connection_t* c = X11::connection();
    if (!c || id.isEmpty())
        return;
    QByteArray quoted = id;
    // Backslashes come first: done after the quotes, this would double the backslashes just added
    // before them.
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    // The message travels in pieces of 20 bytes, the last one ending in a zero byte, from a
    // window of the sender's own.
    const QByteArray message = "remove: ID=\"" + quoted + "\"" + '\0';
    const xcb_window_t sender = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, sender, X11::root(), -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // An id of 15 plain characters makes a message of 29 bytes, sent as pieces of 20 and 9. The
    // event starts zeroed, so the rest of the last piece is zeros.
    for (qsizetype at = 0; at < message.size(); at += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        // The first piece has a type of its own, so that a receiver knows where a message starts;
        // the sender's window tells it which pieces belong together.
        event.type = X11::atom(at == 0 ? "_NET_STARTUP_INFO_BEGIN" : "_NET_STARTUP_INFO");
        const QByteArray piece = message.mid(at, 20);
        std::copy(piece.begin(), piece.end(), event.data.data8);
        xcb_send_event(c, 0, X11::root(), XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
    xcb_destroy_window(c, sender);
    xcb_flush(c);
}

X11::Window fullScreenWindow(const QRect& screen)
{
    if (!X11::available())
        return 0;
    const X11::Atom fullScreen = X11::atom("_NET_WM_STATE_FULLSCREEN");
    const X11::Atom stateAtom = X11::atom("_NET_WM_STATE");
    const X11::Atom pidAtom = X11::atom("_NET_WM_PID");
    const uint32_t ownPid = uint32_t(::getpid());
    // Top first: of two full-screen windows, the one on top is the one the notch meets.
    const auto windows = X11::cardinals(X11::root(), X11::atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    for (auto at = windows.crbegin(); at != windows.crend(); ++at) {
        const X11::Window w = *at;
        if (!X11::cardinals(w, stateAtom, XCB_ATOM_ATOM).contains(fullScreen))
            continue;
        const auto pid = X11::cardinals(w, pidAtom, XCB_ATOM_CARDINAL);
        // This app's own windows don't count. A window that gives no process id is still
        // considered.
        if (!pid.isEmpty() && pid.first() == ownPid)
            continue;
        const auto rect = X11::rootGeometry(w);
        if (!rect)
            continue;
        // Less than 2 of difference is let through, since scaling to Qt's coordinates rounds: on a
        // screen 1280 wide, 1279 matches and 1278 doesn't.
        if (std::abs(rect->x() - screen.x()) < 2 && std::abs(rect->y() - screen.y()) < 2
            && std::abs(rect->width() - screen.width()) < 2 && std::abs(rect->height() - screen.height()) < 2)
            return w;
    }
    return 0;
}

X11::Window transientFor(X11::Window window)
{
    const auto parent = X11::cardinals(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
    return parent.isEmpty() ? 0 : parent.first();
}

void setTransientFor(X11::Window window, X11::Window parent)
{
    xcb_connection_t* c = X11::connection();
    if (!c || !window)
        return;
    // A parent of 0 removes the property, so the window belongs to no other.
    if (parent)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &parent);
    else
        xcb_delete_property(c, window, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(c);
}

QList<ClientWindow> clientWindows()
{
    QList<ClientWindow> out;
    xcb_connection_t* c = X11::connection();
    if (!c)
        return out;
    const X11::Atom pidAtom = X11::atom("_NET_WM_PID");
    // Stacking order runs from the bottom window to the top one, and the result keeps that order.
    auto list = X11::cardinals(X11::root(), X11::atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    if (list.isEmpty()) // window managers that keep only the mapping order
        list = X11::cardinals(X11::root(), X11::atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    for (const X11::Window w : list) {
        ClientWindow client;
        client.id = w;
        const auto pid = X11::cardinals(w, pidAtom, XCB_ATOM_CARDINAL);
        client.pid = pid.isEmpty() ? 0 : qint32(pid.first());
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
        if (reply && reply->format == 8) {
            // Two zero-terminated strings: instance, then class.
            const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                                   xcb_get_property_value_length(reply));
            // The closing zero yields an empty last part, which is ignored. value() gives an empty
            // name where a part is missing, so a malformed property is harmless here.
            const QList<QByteArray> parts = value.split('\0');
            client.instance = QString::fromLocal8Bit(parts.value(0));
            client.className = QString::fromLocal8Bit(parts.value(1));
        }
        std::free(reply);
        out.append(client);
    }
    return out;
}

QList<X11::Window> parents(X11::Window window)
{
    QList<X11::Window> out;
    xcb_connection_t* c = X11::connection();
    const X11::Window root = X11::root();
    // Climbs one parent at a time and lists the nearest first, without the window itself or the
    // root. A window directly under the root gives an empty list. The limit of 32 bounds the round
    // trips.
    while (c && window && window != root && out.size() < 32) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            break;
        window = tree->parent;
        std::free(tree);
        if (window && window != root)
            out.append(window);
    }
    return out;
}

} // namespace X11Ewmh

X11DesktopWindows::X11DesktopWindows(QObject* parent)
    : DesktopWindows(parent)
{
    xcb_connection_t* c = X11::connection();
    if (!c)
        return;
    m_activeAtom = X11::atom("_NET_ACTIVE_WINDOW");
    m_desktopAtom = X11::atom("_NET_CURRENT_DESKTOP");
    m_stackingAtom = X11::atom("_NET_CLIENT_LIST_STACKING");
    m_stateAtom = X11::atom("_NET_WM_STATE");
    // Add property changes to the events this client already takes from the root window.
    xcb_get_window_attributes_reply_t* attrs
        = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, X11::root()), nullptr);
    // Setting the mask replaces all this client selected before, and Qt shares the connection.
    // Without the old bits Qt would stop receiving root events it relies on.
    const uint32_t mask = (attrs ? attrs->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::free(attrs);
    xcb_change_window_attributes(c, X11::root(), XCB_CW_EVENT_MASK, &mask);
    watchClients();
    xcb_flush(c);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

// A window going full screen or leaving it while it stays where it is changes only its own
// state: each managed window tells this app of its state's changes. This app's own windows are
// left out, as their events are Qt's to choose.
void X11DesktopWindows::watchClients()
{
    xcb_connection_t* c = X11::connection();
    if (!c)
        return;
    auto list = X11::cardinals(X11::root(), m_stackingAtom, XCB_ATOM_WINDOW);
    if (list.isEmpty())
        list = X11::cardinals(X11::root(), X11::atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    const xcb_setup_t* setup = xcb_get_setup(c);
    QSet<X11::Window> now;
    for (const X11::Window w : list) {
        // The server gives each client its own range of ids. With base 0x400000 and mask 0x1fffff,
        // window 0x400007 reduces to the base and is ours, while 0x600003 reduces to 0x600000 and
        // is not.
        if ((w & ~setup->resource_id_mask) == setup->resource_id_base)
            continue;
        now.insert(w);
        // Already watched since an earlier call, so no second request is needed.
        if (m_clients.contains(w))
            continue;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // The window may be gone already: its error is dropped, not reported.
        xcb_discard_reply(c, xcb_change_window_attributes_checked(c, w, XCB_CW_EVENT_MASK, &mask).sequence);
    }
    // Taking the new set drops windows that have gone, so an id that is used again later is
    // watched afresh.
    m_clients = now;
}

X11DesktopWindows::~X11DesktopWindows()
{
    // The application object may be gone before this one, and then there is no filter list left to
    // leave.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11DesktopWindows::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* prop = static_cast<const xcb_property_notify_event_t*>(message);
    if (prop->window == X11::root() && prop->atom == m_stackingAtom) {
        // New windows are watched before the signal goes out, and the flush sends those requests
        // now instead of with some later one.
        watchClients();
        xcb_flush(X11::connection());
        emit desktopChanged();
    } else if (prop->window == X11::root() && (prop->atom == m_activeAtom || prop->atom == m_desktopAtom)) {
        emit desktopChanged();
    } else if (prop->atom == m_stateAtom && m_clients.contains(prop->window)) {
        // Any change of the state property arrives here, not just full screen, so receivers have
        // to ask what holds now.
        emit desktopChanged();
    }
    // The event is never claimed, so Qt and other filters still get it.
    return false;
}

bool X11DesktopWindows::hasFullScreenWindow(const QRect& screen) const
{
    return X11Ewmh::fullScreenWindow(screen) != 0;
}
