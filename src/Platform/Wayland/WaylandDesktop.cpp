#include "Platform/Wayland/WaylandDesktop.h"

#include "Platform/X11/X11.h"
#include "Support/Log.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <wayland-client.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

struct WaylandDesktop::Toplevel {
    WaylandDesktop* owner = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    QString appId;
    bool activated = false;
    // What the events since the last "done" said, applied together on it.
    QString pendingAppId;
    bool pendingActivated = false;
};

struct WaylandDesktop::Source {
    zwlr_data_control_source_v1* source = nullptr;
    QByteArray text;
};

struct WaylandDesktop::Offer {
    zwlr_data_control_offer_v1* offer = nullptr;
    QStringList types;
};

namespace {

constexpr qsizetype kReadLimit = 64 * 1024; // more than the history keeps of any copy
constexpr int kReadTimeoutMs = 2000; // a source that never finishes writing is given up on

WaylandDesktop* g_shared = nullptr;

// The types our own copies are offered as.
const QStringList kOwnTextTypes{
    QStringLiteral("text/plain;charset=utf-8"),
    QStringLiteral("UTF8_STRING"),
    QStringLiteral("text/plain"),
};

uint32_t now()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return uint32_t(clock.elapsed());
}

} // namespace

// The C callbacks of the protocols, with access to the desktop's members.
struct WaylandDesktopListeners {
    using D = WaylandDesktop;

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        auto* d = static_cast<D*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !d->m_seat)
            d->m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
            d->m_dataControl = static_cast<zwlr_data_control_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, std::min(version, 2u)));
        else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0)
            d->m_toplevels = static_cast<zwlr_foreign_toplevel_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, 3u)));
        else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
            d->m_keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
    static void globalRemove(void*, wl_registry*, uint32_t) { }
    static constexpr wl_registry_listener registry{global, globalRemove};

    // -- data control ------------------------------------------------------------------------

    static void offerType(void* data, zwlr_data_control_offer_v1*, const char* type)
    {
        static_cast<D::Offer*>(data)->types << QString::fromUtf8(type);
    }
    static constexpr zwlr_data_control_offer_v1_listener offer{offerType};

    static void dataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* id)
    {
        auto* d = static_cast<D*>(data);
        auto* o = new D::Offer{id, {}};
        d->m_offers << o;
        zwlr_data_control_offer_v1_add_listener(id, &offer, o);
    }
    static void selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* id)
    {
        auto* d = static_cast<D*>(data);
        destroyOffer(d, std::exchange(d->m_selection, id));
        d->offerSelection(id);
    }
    static void finished(void* data, zwlr_data_control_device_v1* device)
    {
        auto* d = static_cast<D*>(data);
        zwlr_data_control_device_v1_destroy(device);
        d->m_dataDevice = nullptr;
    }
    static void primarySelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* id)
    {
        auto* d = static_cast<D*>(data);
        destroyOffer(d, std::exchange(d->m_primary, id)); // only the clipboard is looked at
    }
    static constexpr zwlr_data_control_device_v1_listener device{dataOffer, selection, finished, primarySelection};

    static void destroyOffer(D* d, zwlr_data_control_offer_v1* id)
    {
        if (!id)
            return;
        for (qsizetype i = 0; i < d->m_offers.size(); ++i)
            if (d->m_offers[i]->offer == id)
                delete d->m_offers.takeAt(i);
        zwlr_data_control_offer_v1_destroy(id);
    }

    static void send(void* data, zwlr_data_control_source_v1*, const char*, int32_t fd)
    {
        const QByteArray& text = static_cast<D::Source*>(data)->text;
        // A pipe holds far more than a history entry: the write doesn't wait on the reader.
        qsizetype done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fd);
    }
    static void cancelled(void* data, zwlr_data_control_source_v1* source)
    {
        zwlr_data_control_source_v1_destroy(source);
        delete static_cast<D::Source*>(data);
    }
    static constexpr zwlr_data_control_source_v1_listener source{send, cancelled};

    // -- foreign toplevels --------------------------------------------------------------------

    static void title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) { }
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* id)
    {
        static_cast<D::Toplevel*>(data)->pendingAppId = QString::fromUtf8(id);
    }
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) { }
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) { }
    static void state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states)
    {
        bool activated = false;
        const auto* begin = static_cast<const uint32_t*>(states->data);
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
            activated = activated || begin[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        static_cast<D::Toplevel*>(data)->pendingActivated = activated;
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1*)
    {
        auto* t = static_cast<D::Toplevel*>(data);
        const bool changed = t->activated != t->pendingActivated || (t->activated && t->appId != t->pendingAppId);
        t->appId = t->pendingAppId;
        t->activated = t->pendingActivated;
        if (changed)
            emit t->owner->activeChanged();
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle)
    {
        auto* t = static_cast<D::Toplevel*>(data);
        D* d = t->owner;
        const bool wasActive = t->activated;
        d->m_windows.removeOne(t);
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
        delete t;
        if (wasActive)
            emit d->activeChanged();
    }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) { }
    static constexpr zwlr_foreign_toplevel_handle_v1_listener handle{title, appId, outputEnter, outputLeave, state,
                                                                     done, closed, parent};

    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* id)
    {
        auto* d = static_cast<D*>(data);
        auto* t = new D::Toplevel;
        t->owner = d;
        t->handle = id;
        d->m_windows << t;
        zwlr_foreign_toplevel_handle_v1_add_listener(id, &handle, t);
    }
    static void managerFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager)
    {
        auto* d = static_cast<D*>(data);
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
        d->m_toplevels = nullptr;
    }
    static constexpr zwlr_foreign_toplevel_manager_v1_listener manager{toplevel, managerFinished};
};

WaylandDesktop* WaylandDesktop::shared()
{
    static bool tried = false;
    if (tried)
        return g_shared;
    tried = true;
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !QCoreApplication::instance())
        return nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    g_shared = new WaylandDesktop(display);
    g_shared->setParent(QCoreApplication::instance());
    return g_shared;
}

WaylandDesktop::WaylandDesktop(wl_display* display)
    : m_display(display)
{
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &WaylandDesktopListeners::registry, this);
    wl_display_roundtrip(m_display);
    if (m_dataControl && m_seat) {
        m_dataDevice = zwlr_data_control_manager_v1_get_data_device(m_dataControl, m_seat);
        zwlr_data_control_device_v1_add_listener(m_dataDevice, &WaylandDesktopListeners::device, this);
    }
    if (m_toplevels)
        zwlr_foreign_toplevel_manager_v1_add_listener(m_toplevels, &WaylandDesktopListeners::manager, this);
    // The current selection and the open windows arrive now: the selection that was there before
    // us is never announced.
    wl_display_roundtrip(m_display);
    m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &WaylandDesktop::dispatch);
    m_copies = 1; // the first selection event was the one that was there
    // Without data control the app still sees the clipboard of the X server it draws on through
    // XWayland (the copies there, and those the compositor passes on to it); drawn natively, it
    // sees no other app's copies.
    Log::line(QStringLiteral("Wayland: %1; the active window is %2; %3")
                  .arg(hasDataControl() ? QStringLiteral("the clipboard is watched through data control")
                           : X11::available()
                           ? QStringLiteral("the clipboard is seen through XWayland (the compositor offers no data control)")
                           : QStringLiteral("other apps' copies aren't seen (the compositor offers no data control)"),
                       hasToplevels() ? QStringLiteral("known") : QStringLiteral("unknown"),
                       hasVirtualKeyboard() ? QStringLiteral("pasting types on a virtual keyboard")
                                            : QStringLiteral("the compositor offers no virtual keyboard to paste with")));
}

WaylandDesktop::~WaylandDesktop()
{
    if (g_shared == this)
        g_shared = nullptr;
    delete m_notifier;
    qDeleteAll(m_windows);
    qDeleteAll(m_offers);
    wl_display_disconnect(m_display);
}

void WaylandDesktop::dispatch()
{
    if (wl_display_dispatch(m_display) < 0) {
        Log::line(QStringLiteral("Wayland: the compositor closed our connection (%1)")
                      .arg(QString::fromLocal8Bit(std::strerror(wl_display_get_error(m_display)))));
        m_notifier->setEnabled(false);
        m_dataDevice = nullptr;
        m_dataControl = nullptr;
        m_toplevels = nullptr;
        m_keyboards = nullptr;
        return;
    }
    flush();
}

void WaylandDesktop::flush() { wl_display_flush(m_display); }

void WaylandDesktop::setTextWanted(std::function<bool(const QStringList&, const QByteArray&)> wanted)
{
    m_textWanted = std::move(wanted);
}

QString WaylandDesktop::ownType() { return QStringLiteral("application/x-halvane-copy"); }

void WaylandDesktop::offerSelection(zwlr_data_control_offer_v1* id)
{
    const quint64 copy = ++m_copies;
    if (copy == 1 || !id)
        return;
    QStringList types;
    for (const Offer* o : std::as_const(m_offers))
        if (o->offer == id)
            types = o->types;
    if (types.contains(ownType()))
        return;
    const QString hintType = Copy::hintType();
    auto withHint = [this, id, copy, types](QByteArray hint) {
        if (copy != m_copies)
            return;
        const QString type = Copy::textType(types);
        if (type.isEmpty() || (m_textWanted && !m_textWanted(types, hint))) {
            emit copied(Copy{types, hint, {}});
            return;
        }
        read(id, type, [this, copy, types, hint, type](QByteArray text) {
            if (copy == m_copies)
                emit copied(Copy{types, hint, Copy::decode(std::move(text), type)});
        });
    };
    if (types.contains(hintType))
        read(id, hintType, withHint);
    else
        withHint({});
}

void WaylandDesktop::read(zwlr_data_control_offer_v1* offer, const QString& type, std::function<void(QByteArray)> done)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        done({});
        return;
    }
    zwlr_data_control_offer_v1_receive(offer, type.toUtf8().constData(), fds[1]);
    flush();
    ::close(fds[1]);
    struct Transfer {
        int fd;
        QByteArray bytes;
        std::function<void(QByteArray)> done;
        QSocketNotifier* notifier = nullptr;
    };
    auto t = std::make_shared<Transfer>(Transfer{fds[0], {}, std::move(done)});
    t->notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, this);
    // Ends the transfer once, by its end, its limit or the time running out.
    const auto finish = [t](bool complete) {
        if (!t->done)
            return;
        t->notifier->setEnabled(false);
        t->notifier->deleteLater();
        ::close(t->fd);
        const auto done = std::exchange(t->done, nullptr);
        done(complete ? t->bytes : QByteArray());
    };
    connect(t->notifier, &QSocketNotifier::activated, t->notifier, [t, finish] {
        char chunk[8192];
        for (;;) {
            const ssize_t n = ::read(t->fd, chunk, sizeof chunk);
            if (n > 0) {
                t->bytes.append(chunk, n);
                if (t->bytes.size() >= kReadLimit) {
                    finish(true);
                    return;
                }
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return;
            finish(true); // the end of the data, or an error: what came so far
            return;
        }
    });
    QTimer::singleShot(kReadTimeoutMs, t->notifier, [finish] { finish(false); });
}

void WaylandDesktop::setText(const QString& text, bool primaryToo)
{
    if (!hasDataControl())
        return;
    const QByteArray bytes = text.toUtf8();
    const auto offer = [this, &bytes] {
        auto* s = new Source{zwlr_data_control_manager_v1_create_data_source(m_dataControl), bytes};
        zwlr_data_control_source_v1_add_listener(s->source, &WaylandDesktopListeners::source, s);
        // A named list: the range of a for can't be a reference into a temporary.
        QStringList types = kOwnTextTypes;
        types << ownType();
        for (const QString& type : std::as_const(types))
            zwlr_data_control_source_v1_offer(s->source, type.toUtf8().constData());
        return s->source;
    };
    zwlr_data_control_device_v1_set_selection(m_dataDevice, offer());
    if (primaryToo && zwlr_data_control_device_v1_get_version(m_dataDevice) >= 2)
        zwlr_data_control_device_v1_set_primary_selection(m_dataDevice, offer());
    flush();
}

std::optional<QString> WaylandDesktop::activeAppId() const
{
    for (const Toplevel* t : m_windows)
        if (t->activated && !t->appId.isEmpty())
            return t->appId;
    return std::nullopt;
}

uint32_t WaylandDesktop::modifierMask(uint32_t evdevKey)
{
    // The real modifiers' bits in our keymap: Shift, Lock, Control, Mod1 (Alt) … Mod4 (Super).
    switch (evdevKey) {
    case 42: // KEY_LEFTSHIFT
    case 54: // KEY_RIGHTSHIFT
        return 1u << 0;
    case 29: // KEY_LEFTCTRL
    case 97: // KEY_RIGHTCTRL
        return 1u << 2;
    case 56: // KEY_LEFTALT
        return 1u << 3;
    case 125: // KEY_LEFTMETA
    case 126: // KEY_RIGHTMETA
        return 1u << 6;
    default:
        return 0;
    }
}

QByteArray WaylandDesktop::keymap()
{
    // The compositor compiles it with its own XKB data: the usual PC keyboard, so that the evdev
    // codes we send are the keys they are on any keyboard.
    return QByteArrayLiteral("xkb_keymap {\n"
                             "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
                             "  xkb_types { include \"complete\" };\n"
                             "  xkb_compat { include \"complete\" };\n"
                             "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
                             "};\n")
        + QByteArray(1, '\0');
}

bool WaylandDesktop::prepareKeyboard()
{
    if (!hasVirtualKeyboard())
        return false;
    if (!m_keyboard) {
        const QByteArray map = keymap();
        const int fd = ::memfd_create("halvane-keymap", MFD_CLOEXEC);
        if (fd < 0 || ::write(fd, map.constData(), size_t(map.size())) != map.size()) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_keyboards, m_seat);
        zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(map.size()));
        ::close(fd);
        flush();
    }
    return true;
}

bool WaylandDesktop::typeChord(const QList<uint32_t>& evdevKeys)
{
    if (!prepareKeyboard())
        return false;
    // The compositor passes a virtual keyboard's modifiers on as the client states them, not from
    // its keys: each modifier key pressed or let go states them anew.
    uint32_t held = 0;
    const auto press = [this, &held](uint32_t key, bool down) {
        zwp_virtual_keyboard_v1_key(m_keyboard, now(), key, down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        if (const uint32_t mask = modifierMask(key)) {
            held = down ? held | mask : held & ~mask;
            zwp_virtual_keyboard_v1_modifiers(m_keyboard, held, 0, 0, 0);
        }
    };
    for (const uint32_t key : evdevKeys)
        press(key, true);
    for (auto key = evdevKeys.crbegin(); key != evdevKeys.crend(); ++key)
        press(*key, false);
    flush();
    return true;
}
