/*
 * Wraps the xcb connection Qt already holds with small blocking queries: atoms, 32-bit properties,
 * window rectangles and messages to the root window. Calls go through connection(), which is null
 * off X11, and each helper then returns an empty value or does nothing. Rectangles are in the X
 * server's own pixels, not scaled to Qt's.
 */
#include "Platform/X11.h"

#include <QGuiApplication>
#include <QHash>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace X11 {

namespace {

    QNativeInterface::QX11Application* native()
    {
        return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    }

} // namespace

bool available() { return native() && native()->connection(); }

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
    // Atoms keep their value as long as the server runs, so each name costs one round trip. A
    // failed lookup isn't stored and is tried again on the next call.
    static QHash<QByteArray, Atom> cache;
    const QByteArray key(name);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(key.size()), key.constData()), nullptr);
    const Atom value = reply ? reply->atom : 0;
    std::free(reply);
    if (value)
        cache.insert(key, value);
    return value;
}

QList<uint32_t> cardinals(Window window, Atom property, Atom type)
{
    QList<uint32_t> out;
    xcb_connection_t* c = connection();
    if (!c || !window || !property)
        return out;
    // The length counts 32-bit units, so at most 4096 values are read and a longer list is cut
    // there.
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
    // The geometry's own position is relative to the parent, which is often a window manager's
    // frame. Translating the window's point 0,0 to the root gives its place on the desktop.
    xcb_translate_coordinates_reply_t* at
        = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root(), 0, 0), nullptr);
    std::optional<QRect> rect;
    if (at)
        rect = QRect(at->dst_x, at->dst_y, geo->width, geo->height);
    std::free(at);
    std::free(geo);
    return rect;
}

void sendRootMessage(Window window, Atom type, const uint32_t (&data)[5])
{
    xcb_connection_t* c = connection();
    if (!c || !type)
        return;
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (int i = 0; i < 5; ++i)
        event.data.data32[i] = data[i];
    // A window manager selects these two event masks on the root window, which is how the message
    // reaches it.
    xcb_send_event(c, 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

} // namespace X11
