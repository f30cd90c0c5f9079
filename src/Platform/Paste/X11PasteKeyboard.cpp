#include "Platform/PasteKeyboard.h"

#include "Platform/Clipboard/FrontApplication.h"
#include "Platform/Paste/PortalPasteKeyboard.h"
#include "Platform/Wayland/WaylandDesktop.h"
#include "Platform/Wayland/WaylandSession.h"
#include "Platform/X11/X11.h"
#include "Platform/X11/X11Ewmh.h"
#include "Support/Defaults.h"
#include "Support/Log.h"

#include <QList>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {

class X11PasteKeyboard final : public PasteKeyboard {
public:
    bool superAndShiftHeld() override
    {
        xcb_connection_t* c = X11::connection();
        if (!c)
            return false;
        xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, X11::root()), nullptr);
        if (!reply)
            return false;
        const uint16_t mask = reply->mask;
        std::free(reply);
        return (mask & XCB_MOD_MASK_SHIFT) && (mask & X11::superMask());
    }

    // XWayland hears only the keys typed into X windows, and none the desktop's binding took.
    bool tellsHeldKeys() override { return !WaylandSession::isWaylandSession(); }
    // XTest reaches only the X windows of a Wayland desktop.
    bool typesThroughDesktop() override { return WaylandSession::isWaylandSession(); }

    bool canType() override
    {
        xcb_connection_t* c = X11::connection();
        if (!c)
            return false;
        const xcb_query_extension_reply_t* test = xcb_get_extension_data(c, &xcb_test_id);
        return test && test->present;
    }

    std::pair<QString, QString> focusedWindowClass() override
    {
        return FrontApplication::windowClass(X11Ewmh::activeWindow()).value_or(std::pair<QString, QString>());
    }

    void typePaste(PasteKeys::Stroke stroke, Done done) override
    {
        xcb_connection_t* c = X11::connection();
        Display* display = X11::native() ? X11::native()->display() : nullptr;
        if (!c || !display || !canType()) {
            finish(done, false);
            return;
        }
        releaseHeldModifiers(c);
        QList<xcb_keycode_t> chord;
        for (const uint32_t keysym : PasteKeys::keysyms(stroke))
            chord << XKeysymToKeycode(display, keysym);
        if (chord.contains(xcb_keycode_t(0))) {
            finish(done, false);
            return;
        }
        for (const xcb_keycode_t code : chord)
            key(c, XCB_KEY_PRESS, code);
        for (auto code = chord.crbegin(); code != chord.crend(); ++code)
            key(c, XCB_KEY_RELEASE, *code);
        xcb_flush(c);
        finish(done, true);
    }

    void bell() override
    {
        if (xcb_connection_t* c = X11::connection()) {
            xcb_bell(c, 0);
            xcb_flush(c);
        }
    }

private:
    static void key(xcb_connection_t* c, uint8_t type, xcb_keycode_t code)
    {
        xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    // XTest's keys merge with the ones the user still holds: a Super or Shift not let go yet
    // would turn Ctrl+V into another combination. Every modifier key that is down is released.
    static void releaseHeldModifiers(xcb_connection_t* c)
    {
        xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
        xcb_get_modifier_mapping_reply_t* mapping
            = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
        if (keymap && mapping) {
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping);
            const int count = 8 * mapping->keycodes_per_modifier;
            for (int i = 0; i < count; ++i) {
                const xcb_keycode_t code = codes[i];
                if (code && (keymap->keys[code / 8] & (1 << (code % 8))))
                    key(c, XCB_KEY_RELEASE, code);
            }
        }
        std::free(keymap);
        std::free(mapping);
    }
};

// A Wayland compositor's virtual keyboard: it types into whichever window has focus, Wayland's
// or XWayland's. Which keys the user still holds can't be known, and needn't: the keyboard is a
// device of its own, whose keys don't merge with theirs.
class WaylandPasteKeyboard final : public PasteKeyboard {
public:
    explicit WaylandPasteKeyboard(WaylandDesktop& desktop)
        : m_desktop(desktop)
    {
    }
    bool superAndShiftHeld() override { return false; }
    bool tellsHeldKeys() override { return false; }
    bool typesThroughDesktop() override { return true; }
    bool canType() override { return m_desktop.hasVirtualKeyboard(); }
    std::pair<QString, QString> focusedWindowClass() override
    {
        const QString id = m_desktop.activeAppId().value_or(QString());
        return {id, id};
    }
    // While a layer surface (the notch) holds the keyboard, no window is active; once it lets go,
    // the compositor activates the window that had it and tells so a moment later. A desktop
    // with no active window at all answers when the wait is over.
    void whenFocusSettles(QObject* context, std::function<void()> then) override
    {
        if (m_desktop.activeAppId()) {
            then();
            return;
        }
        auto* wait = new QObject(context);
        const auto finish = [wait, then = std::move(then)] {
            if (wait->property("done").toBool())
                return;
            wait->setProperty("done", true);
            wait->deleteLater();
            then();
        };
        QObject::connect(&m_desktop, &WaylandDesktop::activeChanged, wait, [this, finish] {
            if (m_desktop.activeAppId())
                finish();
        });
        QTimer::singleShot(kFocusSettleMs, wait, finish);
    }
    void prepare() override { m_desktop.prepareKeyboard(); }
    void typePaste(PasteKeys::Stroke stroke, Done done) override
    {
        finish(done, m_desktop.typeChord(PasteKeys::evdevKeys(stroke)));
    }
    void bell() override { }

private:
    static constexpr int kFocusSettleMs = 300;
    WaylandDesktop& m_desktop;
};

class NoKeyboard final : public PasteKeyboard {
public:
    bool superAndShiftHeld() override { return false; }
    bool typesThroughDesktop() override { return WaylandSession::isWaylandSession(); }
    bool canType() override { return false; }
    std::pair<QString, QString> focusedWindowClass() override { return {}; }
    void typePaste(PasteKeys::Stroke, Done done) override { finish(done, false); }
    void bell() override { }
};

// The focused window where the compositor tells it (foreign toplevels), else the X one XWayland
// knows of; none on a desktop that tells neither.
std::pair<QString, QString> focusedOnWaylandDesktop()
{
    if (WaylandDesktop* desktop = WaylandDesktop::shared(); desktop && desktop->hasToplevels()) {
        const QString id = desktop->activeAppId().value_or(QString());
        return {id, id};
    }
    if (X11::available())
        return FrontApplication::windowClass(X11Ewmh::activeWindow()).value_or(std::pair<QString, QString>());
    return {};
}

} // namespace

PasteKeyboard::Kind PasteKeyboard::choose(const Offers& offers)
{
    if (offers.virtualKeyboard)
        return Kind::VirtualKeyboard;
    if (offers.waylandSession && offers.portalKeyboard)
        return Kind::Portal;
    if (offers.x11)
        return Kind::X11;
    return Kind::Nothing;
}

PasteKeyboard& PasteKeyboard::shared(Defaults& settings)
{
    WaylandDesktop* desktop = WaylandDesktop::shared();
    Offers offers;
    offers.waylandSession = WaylandSession::isWaylandSession();
    offers.virtualKeyboard = desktop && desktop->hasVirtualKeyboard();
    offers.x11 = X11::available();
    // The portal is asked once (a short blocking call), and only where it would be chosen.
    if (offers.waylandSession && !offers.virtualKeyboard) {
        static const bool portal = [] {
            const bool offered = PortalPasteKeyboard::offered();
            if (offered)
                Log::line(QStringLiteral("Wayland: pastes are typed on the desktop portal's remote-desktop keyboard, once "
                                         "the user allows it"));
            return offered;
        }();
        offers.portalKeyboard = portal;
    }
    switch (choose(offers)) {
    case Kind::VirtualKeyboard: {
        // On a Wayland compositor XTest reaches only the X windows: its virtual keyboard comes first.
        static WaylandPasteKeyboard keyboard(*desktop);
        return keyboard;
    }
    case Kind::Portal: {
        static PortalPasteKeyboard keyboard(settings, focusedOnWaylandDesktop);
        return keyboard;
    }
    case Kind::X11: {
        static X11PasteKeyboard keyboard;
        return keyboard;
    }
    case Kind::Nothing:
        break;
    }
    static NoKeyboard none;
    return none;
}
