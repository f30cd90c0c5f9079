/*
 * Gives the X11 services one way to the connection Qt holds, and turns what the server reports
 * into Qt's device-independent coordinates. native() finds Qt's X11 interface, available() and
 * connection() build on it, and the helpers return an empty or fallback value when there is none.
 * Replies are waited for, so a query costs a round trip unless its answer is cached. serverTime()
 * alone keeps a second connection. The static caches have no lock, so calls belong on one thread.
 */
#include "Platform/X11/X11.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>

namespace X11 {

QNativeInterface::QX11Application* native()
{
    // A plain QCoreApplication (the command-line modes, some tests) has no native interface;
    // qGuiApp would cast it to a QGuiApplication it isn't.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

namespace {

// Qt keeps each screen's top left corner where the X server has it and divides only the
// distances within the screen, so a screen covers its device pixels from the same corner.
const QScreen* screenAtDevice(QPoint device)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        // Turns the size back into device pixels: a screen Qt reports as 1920 wide at ratio 2
        // covers 3840 pixels from its corner.
        const QSizeF size = QSizeF(g.size()) * screen->devicePixelRatio();
        if (QRectF(g.topLeft(), size).contains(device))
            return screen;
    }
    // A point on no screen, such as that of a window pushed past the edge, is scaled like the
    // primary screen. This is null when there are no screens, which the callers check.
    return QGuiApplication::primaryScreen();
}

} // namespace

QPoint toLogical(QPoint device)
{
    const QScreen* screen = screenAtDevice(device);
    if (!screen)
        return device;
    // Device pixel 1919 of a screen scaled by 2 lies in its pixel 959, not past its edge.
    const QPoint origin = screen->geometry().topLeft();
    // Only the distance from the screen's corner is scaled, as the corner is the same in both
    // systems. Floor also holds left of the corner: a distance of -1 at ratio 2 becomes -1, where
    // truncation would give 0 and put the point on the screen.
    const QPointF scaled = QPointF(device - origin) / screen->devicePixelRatio();
    return origin + QPoint(int(std::floor(scaled.x())), int(std::floor(scaled.y())));
}

QRect toLogical(const QRect& device)
{
    const QScreen* screen = screenAtDevice(device.topLeft());
    if (!screen)
        return device;
    // The screen under the top left corner sets the ratio for the whole rectangle, even if it
    // reaches onto another one. Sizes are rounded, not floored: 601 pixels at ratio 2 become 301.
    const QSize size = (QSizeF(device.size()) / screen->devicePixelRatio()).toSize();
    return QRect(toLogical(device.topLeft()), size);
}

bool available() { return native() && native()->connection(); }

uint16_t superMask()
{
    constexpr uint16_t fallback = XCB_MOD_MASK_4;
    xcb_connection_t* c = connection();
    Display* display = native() ? native()->display() : nullptr;
    if (!c || !display)
        return fallback;
    // A keysym that no key carries gives keycode 0. Unused slots of the modifier map are 0 as
    // well, so the loop below skips 0 before comparing; otherwise a missing Super_R would match
    // the first empty slot.
    const KeyCode supers[] = {XKeysymToKeycode(display, XK_Super_L), XKeysymToKeycode(display, XK_Super_R)};
    xcb_get_modifier_mapping_reply_t* reply = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (!reply)
        return fallback;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    uint16_t mask = 0;
    for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            // The map is eight rows, one for each modifier, of perModifier codes. With 4 codes a
            // row, the Mod4 row (modifier 6) is at 24 to 27, and a match there gives 1 << 6, which
            // is 64. The first row with a match wins.
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            if (code && (code == supers[0] || code == supers[1])) {
                mask = uint16_t(1u << modifier);
                break;
            }
        }
    }
    std::free(reply);
    return mask ? mask : fallback;
}

xcb_connection_t* connection() { return available() ? native()->connection() : nullptr; }

Window root()
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

Atom atom(const char* name)
{
    static QHash<QByteArray, Atom> cache;
    const QByteArray key(name);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    // The 0 asks the server to create the atom if it doesn't exist yet, so a result of 0 means the
    // request failed, not that the name is unknown.
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(key.size()), key.constData()), nullptr);
    const Atom value = reply ? reply->atom : 0;
    std::free(reply);
    if (value)
        cache.insert(key, value);
    return value;
}

bool hasExtension(const char* name)
{
    static QHash<QByteArray, bool> known;
    // Checked before the cache, so that a call made without a connection doesn't record the
    // extension as absent.
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const QByteArray key(name);
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    xcb_query_extension_reply_t* reply
        = xcb_query_extension_reply(c, xcb_query_extension(c, uint16_t(key.size()), key.constData()), nullptr);
    const bool present = reply && reply->present;
    std::free(reply);
    known.insert(key, present);
    return present;
}

QList<uint32_t> cardinals(Window window, Atom property, Atom type)
{
    QList<uint32_t> out;
    xcb_connection_t* c = connection();
    if (!c || !window || !property)
        return out;
    // The length is in 32-bit units: up to 4096 values are read, and what lies beyond is left out.
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        out.reserve(count);
        for (int i = 0; i < count; ++i)
            out << data[i];
    }
    std::free(reply);
    return out;
}

std::optional<QRect> rootGeometry(Window window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    xcb_get_geometry_reply_t* geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geo)
        return std::nullopt;
    // The geometry gives a position relative to the parent, often a frame. The window's point 0,0
    // is translated to the root instead, and toLogical then scales the result.
    xcb_translate_coordinates_reply_t* at
        = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root(), 0, 0), nullptr);
    std::optional<QRect> rect;
    if (at)
        rect = toLogical(QRect(at->dst_x, at->dst_y, geo->width, geo->height));
    std::free(at);
    std::free(geo);
    return rect;
}

uint32_t serverTime()
{
    // A connection of its own: an event awaited on Qt's would be taken from Qt's reader.
    static xcb_connection_t* own = nullptr;
    // The connection, its window and the atom are made on the first call and kept, so later calls
    // cost one property change and its event.
    static xcb_window_t window = XCB_NONE;
    static xcb_atom_t property = XCB_ATOM_NONE;
    Display* display = available() ? native()->display() : nullptr;
    if (!display)
        return XCB_CURRENT_TIME;
    if (!own) {
        own = xcb_connect(DisplayString(display), nullptr);
        // xcb_connect returns an object even when it fails, and that object still has to be
        // released. Clearing the pointer lets the next call try again.
        if (xcb_connection_has_error(own)) {
            xcb_disconnect(own);
            own = nullptr;
            return XCB_CURRENT_TIME;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(own)).data;
        window = xcb_generate_id(own);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Never mapped, so nothing shows: the window exists to carry the property and to report
        // its changes to this connection.
        xcb_create_window(own, XCB_COPY_FROM_PARENT, window, screen->root, -100, -100, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_HALVANE_TIME";
        xcb_intern_atom_reply_t* reply
            = xcb_intern_atom_reply(own, xcb_intern_atom(own, 0, sizeof name - 1, name), nullptr);
        property = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
    if (property == XCB_ATOM_NONE)
        return XCB_CURRENT_TIME;
    // Appending nothing changes nothing but is reported, with the server's time.
    xcb_change_property(own, XCB_PROP_MODE_APPEND, window, property, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(own);
    // Blocks until the server reports the change. A null event means the connection broke, which
    // ends the loop with no time to give.
    while (xcb_generic_event_t* event = xcb_wait_for_event(own)) {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // The top bit of the type marks events sent by another client, so it is masked off before
        // comparing.
        const bool ours = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->window == window;
        const uint32_t time = ours ? notify->time : XCB_CURRENT_TIME;
        std::free(event);
        if (ours)
            return time;
    }
    return XCB_CURRENT_TIME;
}

void sendRootMessage(Window window, Atom type, const uint32_t (&data)[5])
{
    xcb_connection_t* c = connection();
    if (!c || !type)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (int i = 0; i < 5; ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(c, 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

} // namespace X11
