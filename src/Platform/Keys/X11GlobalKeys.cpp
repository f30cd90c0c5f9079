/*
 * Chooses the global-key backend for the session and implements the X11 one. A successful grab
 * records the key code and modifier bits under one packed number; the native event filter rebuilds
 * that number from each press on the root window and, on a match, emits the signal with the keysym
 * and modifiers first asked for. Key codes held down and their last release times, kept between
 * events, tell a new press from a repeat.
 */
#include "Platform/Keys/X11GlobalKeys.h"

#include "Platform/Keys/PortalGlobalKeys.h"
#include "Platform/X11/X11.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

// X counts Caps Lock and Num Lock as modifiers; a grab must not depend on them.
constexpr quint16 kLock = XCB_MOD_MASK_LOCK;
constexpr quint16 kNumLock = XCB_MOD_MASK_2;
constexpr quint16 kVariants[] = {0, kLock, kNumLock, kLock | kNumLock};

quint16 xModifiers(Qt::KeyboardModifiers m, quint16 super)
{
    quint16 x = 0;
    if (m & Qt::ShiftModifier)
        x |= XCB_MOD_MASK_SHIFT;
    if (m & Qt::ControlModifier)
        x |= XCB_MOD_MASK_CONTROL;
    if (m & Qt::AltModifier)
        x |= XCB_MOD_MASK_1;
    if (m & Qt::MetaModifier)
        x |= super;
    return x;
}

// Gives 0 when there is no display or no key carries the keysym; X key codes start at 8, so 0
// can't be a real one.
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
    QString refusal() const override { return QStringLiteral("global keys need an X11 session"); }
};

} // namespace

GlobalKeys& GlobalKeys::shared()
{
    // Through XWayland an X grab fires only while an X window has focus: the portal's shortcuts
    // fire over every window.
    if (PortalGlobalKeys* portal = PortalGlobalKeys::shared())
        return *portal;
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
    // The shared instance is a function-local static, destroyed after main returns, when the
    // application object may already be gone.
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11GlobalKeys::grab(quint32 keysym, Qt::KeyboardModifiers modifiers)
{
    xcb_connection_t* c = X11::connection();
    const quint8 keycode = keycodeOf(keysym);
    if (!c || !keycode)
        return false;
    if (!m_filtering) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
    }
    const quint16 mods = xModifiers(modifiers, X11::superMask());
    QList<quint16> taken;
    for (const quint16 variant : kVariants) {
        // The checked request waits for the server's answer, so a refusal is known before the next
        // variant is tried.
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(
            c, 1, X11::root(), mods | variant, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            std::free(error);
            // Another client holds it: give back the variants already taken.
            for (const quint16 v : taken)
                xcb_ungrab_key(c, keycode, X11::root(), mods | v);
            // The ungrab requests are only queued; without the flush they could sit in the buffer.
            xcb_flush(c);
            return false;
        }
        taken << variant;
    }
    // Stored without the lock bits: key code 65 with Ctrl+Alt (0x0C) gives 0x41000C.
    m_grabs.insert(slot(keycode, mods), {keysym, modifiers});
    return true;
}

void X11GlobalKeys::ungrab(quint32 keysym, Qt::KeyboardModifiers modifiers)
{
    xcb_connection_t* c = X11::connection();
    // The grab as it was taken, with the modifier bits of that time.
    auto it = std::find_if(m_grabs.begin(), m_grabs.end(),
                           [&](const Grab& g) { return g.keysym == keysym && g.modifiers == modifiers; });
    if (!c || it == m_grabs.end())
        return;
    // Undoes slot(): 0x41000C gives back 65 and 0x0C. Both are read before the erase, which
    // invalidates the iterator.
    const quint8 keycode = quint8(it.key() >> 16);
    const quint16 mods = quint16(it.key() & 0xffff);
    m_grabs.erase(it);
    // Otherwise a key given back while held would have its next press taken for a repeat.
    m_down.remove(keycode);
    for (const quint16 variant : kVariants)
        xcb_ungrab_key(c, keycode, X11::root(), mods | variant);
    xcb_flush(c);
}

bool X11GlobalKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const quint8 type = event->response_type & ~0x80;
    if (type == XCB_KEY_RELEASE) {
        // A grabbed key's release comes to us too, whatever modifiers are still held: to the root
        // window, or (the grab reports to our own windows) to the window of ours that has focus.
        const auto* release = static_cast<const xcb_key_release_event_t*>(message);
        // A release whose press wasn't counted here goes on to Qt.
        if (!m_down.remove(release->detail))
            return false;
        m_releasedAt.insert(release->detail, release->time);
        return release->event == X11::root();
    }
    if (type != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    if (press->event != X11::root())
        return false;
    // Drops the locks and, above the low byte, the mouse button bits: Ctrl+Alt with both locks on,
    // 0x1E, becomes 0x0C.
    const quint16 mods = press->state & ~(kLock | kNumLock) & 0xff;
    const auto it = m_grabs.constFind(slot(press->detail, mods));
    if (it == m_grabs.constEnd())
        return false;
    const auto released = m_releasedAt.constFind(press->detail);
    // A release at 5000 followed by a press at 5000 is a repeat; a press at 5001 is new.
    const bool repeat = m_down.contains(press->detail) || (released != m_releasedAt.constEnd() && *released == press->time);
    m_down.insert(press->detail);
    if (!repeat) {
        // Copied because a slot run by the signal may call ungrab(), which erases the entry.
        const Grab grab = *it;
        emit pressed(grab.keysym, grab.modifiers);
    }
    return true;
}
