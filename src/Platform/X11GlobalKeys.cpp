#include "Platform/X11GlobalKeys.h"

#include "Platform/X11.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// X counts Caps Lock and Num Lock as modifiers; a grab must not depend on them.
constexpr quint16 kLock = XCB_MOD_MASK_LOCK;
constexpr quint16 kNumLock = XCB_MOD_MASK_2;
constexpr quint16 kVariants[] = { 0, kLock, kNumLock, kLock | kNumLock };

quint16 xModifiers(Qt::KeyboardModifiers m)
{
    quint16 x = 0;
    if (m & Qt::ShiftModifier)
        x |= XCB_MOD_MASK_SHIFT;
    if (m & Qt::ControlModifier)
        x |= XCB_MOD_MASK_CONTROL;
    if (m & Qt::AltModifier)
        x |= XCB_MOD_MASK_1;
    if (m & Qt::MetaModifier)
        x |= XCB_MOD_MASK_4;
    return x;
}

// Gives 0 without an X display or when no key of the layout yields the keysym; grab and ungrab
// both take 0 as a reason to stop.
quint8 keycodeOf(quint32 keysym)
{
    auto* x11 = X11::native();
    Display* display = x11 ? x11->display() : nullptr;
    return display ? quint8(XKeysymToKeycode(display, KeySym(keysym))) : 0;
}

class NoGlobalKeys final : public GlobalKeys {
public:
    bool grab(quint32, Qt::KeyboardModifiers) override { return false; }
    void ungrab(quint32, Qt::KeyboardModifiers) override { }
    bool available() const override { return false; }
};

} // namespace

GlobalKeys& GlobalKeys::shared()
{
    if (X11::available()) {
        static X11GlobalKeys keys;
        return keys;
    }
    static NoGlobalKeys none;
    return none;
}

X11GlobalKeys::X11GlobalKeys(QObject* parent)
    : GlobalKeys(parent)
{
}

X11GlobalKeys::~X11GlobalKeys()
{
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11GlobalKeys::grab(quint32 keysym, Qt::KeyboardModifiers modifiers)
{
    xcb_connection_t* c = X11::connection();
    const quint8 keycode = keycodeOf(keysym);
    if (!c || !keycode)
        return false;
    // Installed once, at the first grab that gets this far, and kept until the destructor even if
    // that grab fails.
    if (!m_filtering) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
    }
    const quint16 mods = xModifiers(modifiers);
    QList<quint16> taken;
    for (const quint16 variant : kVariants) {
        // A checked request, so a refusal is returned here instead of arriving as an event. If the
        // Num Lock variant fails, the plain and Caps Lock ones before it are undone.
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(
            c, 1, X11::root(), mods | variant, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            std::free(error);
            // Another client holds it: give back the variants already taken.
            for (const quint16 v : taken)
                xcb_ungrab_key(c, keycode, X11::root(), mods | v);
            xcb_flush(c);
            return false;
        }
        taken << variant;
    }
    m_grabs.insert(slot(keycode, mods), { keysym, modifiers });
    return true;
}

void X11GlobalKeys::ungrab(quint32 keysym, Qt::KeyboardModifiers modifiers)
{
    xcb_connection_t* c = X11::connection();
    const quint8 keycode = keycodeOf(keysym);
    if (!c || !keycode)
        return;
    const quint16 mods = xModifiers(modifiers);
    // Only a combination in m_grabs is released; an unknown one sends nothing to the server.
    if (!m_grabs.remove(slot(keycode, mods)))
        return;
    for (const quint16 variant : kVariants)
        xcb_ungrab_key(c, keycode, X11::root(), mods | variant);
    xcb_flush(c);
}

bool X11GlobalKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    // Grabbed keys are reported relative to the root window; presses meant for the app's own
    // windows go on to Qt.
    if (press->event != X11::root())
        return false;
    // Ctrl+Alt with Num Lock on arrives as 0x1c and becomes 0x0c, the value grab stored. The 0xff
    // mask drops the pointer button bits.
    const quint16 mods = press->state & ~(kLock | kNumLock) & 0xff;
    const auto it = m_grabs.constFind(slot(press->detail, mods));
    if (it == m_grabs.constEnd())
        return false;
    const Grab grab = *it;
    emit pressed(grab.keysym, grab.modifiers);
    return true;
}
