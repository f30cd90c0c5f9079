#pragma once

#include "Platform/ClipboardCopy.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;
class QSocketNotifier;

// What a Wayland compositor offers a desktop helper beyond the core protocol, over a connection of
// our own, whichever Qt platform the app runs on (natively or through XWayland):
// - data control: every copy of every application, whatever has focus (watched and fetched over a
//   second connection, on a thread of its own, so that a busy main thread loses none), and setting
//   the clipboard without having focus;
// - foreign toplevels: the windows and the one that is active, by application id;
// - a virtual keyboard: keys typed into the focused window.
// Each part exists only where the compositor offers its global; without WAYLAND_DISPLAY there is
// no desktop at all.
class WaylandDesktop final : public QObject {
    Q_OBJECT

public:
    using Copy = ClipboardCopy;

    // The app's one connection; none without a compositor.
    static WaylandDesktop* shared();

    bool hasDataControl() const { return m_dataControl != nullptr && m_dataDevice != nullptr && m_watch != nullptr; }
    bool hasToplevels() const { return m_toplevels != nullptr; }
    bool hasVirtualKeyboard() const { return m_keyboards != nullptr && m_seat != nullptr; }

    // Decides from the types and the hint whether a copy's text is read at all (a concealed copy
    // isn't). Unset: every text is read.
    void setTextWanted(std::function<bool(const QStringList&, const QByteArray&)> wanted);

    // Puts `text` on the clipboard (and the primary selection with `primaryToo`) for every
    // application. Our own copy isn't announced back through copied().
    void setText(const QString& text, bool primaryToo);

    // The application id of the active window (for X windows through XWayland, their class);
    // none when no window is active or the compositor doesn't tell.
    std::optional<QString> activeAppId() const;

    // Makes our keyboard, ahead of its first keys: the keys of a keyboard just made can be lost
    // while the compositor and the focused window take it on. False when the compositor offers none.
    bool prepareKeyboard();
    // Presses the evdev key codes in order, then lets them go in reverse order, on a keyboard of
    // our own; false when the compositor offers none.
    bool typeChord(const QList<uint32_t>& evdevKeys);

    // The type our own copies carry, so that they are told apart when they come back.
    static QString ownType();
    // The keymap our keyboard describes its keys with (XKB text, with a terminating NUL).
    static QByteArray keymap();
    // The modifier bit an evdev key sets in that keymap (Shift 1, Control 4, Alt 8, Super 64);
    // 0 for a key that is no modifier.
    static uint32_t modifierMask(uint32_t evdevKey);

    // The copies fetched and not yet handed over that are kept at most: past it the oldest go.
    static constexpr qsizetype PendingLimit = 500;

signals:
    // A copy was made by another application; a burst's copies come one by one, in order.
    void copied(const WaylandDesktop::Copy& copy);
    // Another window became active.
    void activeChanged();

private:
    struct Toplevel;
    struct Source;
    struct Offer;
    struct Watch;

    explicit WaylandDesktop(wl_display* display);
    ~WaylandDesktop() override;
    void dispatch();
    void flush();
    // Takes the copies the watch fetched, oldest first (on the main thread).
    void handOver();

    friend struct WaylandDesktopListeners;

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    zwlr_data_control_manager_v1* m_dataControl = nullptr;
    zwlr_data_control_device_v1* m_dataDevice = nullptr;
    zwlr_data_control_offer_v1* m_selection = nullptr;
    zwlr_data_control_offer_v1* m_primary = nullptr;
    zwlr_foreign_toplevel_manager_v1* m_toplevels = nullptr;
    zwp_virtual_keyboard_manager_v1* m_keyboards = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    QList<Toplevel*> m_windows;
    QList<Offer*> m_offers; // offers announced and not yet destroyed, with their types
    std::unique_ptr<Watch> m_watch; // the copies of other applications, fetched on a thread
};
