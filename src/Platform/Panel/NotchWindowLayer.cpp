#include "Platform/Panel/NotchWindowLayer.h"

#include "Platform/Wayland/WaylandSession.h"
#include "Platform/X11/X11Ewmh.h"
#include "Support/Log.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <utility>

namespace {

// Focus lost sooner than this after it came was never the user's to move.
constexpr qint64 kRefusalMs = 400;
// How long the keys wait for the window manager to take the clear desktop window in.
constexpr int kCatcherTakenMs = 300;
// Qt's number for a utility window among the X11 window types it sets from that property.
constexpr int kQtUtilityWindowType = 0x20;
// The closing notch's animation (320 ms, overshooting a little) plays in the larger window.
constexpr int kShrinkDelayMs = 450;

} // namespace

// A connection of its own to the X server, read by a thread of its own: it sees the window
// manager map the clear desktop window and then sets the focus it was asked for. The window
// manager has placed the window by then: mutter, asked to focus the panel first, would place the
// desktop window below a window it doesn't stack (and fail an assertion over it).
class NotchWindowLayer::CatcherWatch {
public:
    // None when the connection can't be made or can't watch `catcher`.
    static std::unique_ptr<CatcherWatch> start(uint32_t catcher)
    {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_generic_error_t* error = xcb_connection_has_error(c)
            ? nullptr
            : xcb_request_check(c, xcb_change_window_attributes_checked(c, catcher, XCB_CW_EVENT_MASK, &mask));
        if (xcb_connection_has_error(c) || error) {
            std::free(error);
            xcb_disconnect(c);
            return nullptr;
        }
        return std::unique_ptr<CatcherWatch>(new CatcherWatch(c, catcher));
    }

    ~CatcherWatch()
    {
        // Ends the thread's wait for events.
        ::shutdown(xcb_get_file_descriptor(m_connection), SHUT_RDWR);
        m_thread.join();
        xcb_disconnect(m_connection);
    }

    // Focuses `window` as of `time` once the window manager has taken the catcher in; asked
    // before the catcher is mapped.
    void focusOnceTaken(uint32_t window, uint32_t time)
    {
        const std::lock_guard lock(m_mutex);
        m_window = window;
        m_time = time;
    }

    // Whether the focus was still waiting.
    bool cancel()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_window, 0) != 0;
    }

private:
    CatcherWatch(xcb_connection_t* c, uint32_t catcher)
        : m_connection(c)
        , m_catcher(catcher)
        , m_thread([this] { run(); })
    {
    }

    void run()
    {
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && map->window == m_catcher)
                focus();
            std::free(event);
        }
    }

    void focus()
    {
        const std::lock_guard lock(m_mutex);
        if (const uint32_t window = std::exchange(m_window, 0)) {
            xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, m_time);
            xcb_flush(m_connection);
        }
    }

    xcb_connection_t* const m_connection;
    const uint32_t m_catcher;
    std::mutex m_mutex;
    uint32_t m_window = 0; // to focus, once mapped
    uint32_t m_time = 0;
    std::thread m_thread;
};

// Tells when the window manager puts the window in a frame of its own.
class NotchWindowLayer::ReparentWatch final : public QAbstractNativeEventFilter {
public:
    ReparentWatch(QWindow* window, std::function<void()> reparented)
        : m_window(window)
        , m_reparented(std::move(reparented))
    {
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !m_window || !m_window->handle())
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_REPARENT_NOTIFY)
            return false;
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (reparent->window == uint32_t(m_window->winId()))
            m_reparented();
        return false;
    }

private:
    QPointer<QWindow> m_window;
    std::function<void()> m_reparented;
};

NotchWindowLayer::NotchWindowLayer(QWindow* window)
    : m_window(window)
{
    // A utility window, as Qt would make a tool window, but transient for no other: Qt names its
    // group's unseen leader window as a tool window's parent, which window managers refuse (mutter
    // warns of it).
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    window->setProperty("_q_xcb_wm_window_type", kQtUtilityWindowType);
    // Through XWayland the compositor is the window manager, and places a managed window as it
    // likes (sway floats it in the middle of the screen, and gives it the keyboard): the notch is
    // an override-redirect window there, which stays where the app puts it, above the others, and
    // which a Wayland compositor never focuses for a utility window.
    m_xwayland = WaylandSession::current() == WaylandSession::Notch::XWayland;
    if (m_xwayland) {
        flags |= Qt::X11BypassWindowManagerHint;
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, window,
                         [this](QWindow* now) { focusWindowChanged(now); });
        m_focusDeadline.setSingleShot(true);
        m_focusDeadline.callOnTimeout([this] {
            if (m_window && m_watch && m_watch->cancel())
                X11Ewmh::focus(uint32_t(m_window->winId()), m_focusTime);
        });
    }
    window->setFlags(flags);
    // The window manager frames the window once it is mapped: the frame takes its input shape then.
    if (!m_xwayland) {
        m_reparented = std::make_unique<ReparentWatch>(window, [this] { applyInputRegion(); });
        qGuiApp->installNativeEventFilter(m_reparented.get());
    }
    m_shrink.setSingleShot(true);
    m_shrink.callOnTimeout([this] { placeWindow(true); });
    // Shown without activation, so the user's application keeps the keyboard.
    window->setProperty("_q_showWithoutActivating", true);
}

NotchWindowLayer::~NotchWindowLayer()
{
    if (xcb_connection_t* c = X11::connection(); c && m_catcher) {
        xcb_destroy_window(c, m_catcher);
        xcb_flush(c);
    }
}

void NotchWindowLayer::setFrame(const QRect& frame)
{
    if (!m_window || (m_frame == frame && m_window->geometry() == box()))
        return;
    m_frame = frame;
    // A new place (another screen, another size) is taken whole at once.
    placeWindow(true);
}

QRect NotchWindowLayer::frame() const { return m_window ? m_window->geometry() : QRect(); }

void NotchWindowLayer::setInputRegion(const QRegion& global)
{
    if (global == m_input)
        return;
    m_input = global;
    placeWindow(false);
}

void NotchWindowLayer::setDrawnRegion(const QRegion& global)
{
    if (global == m_drawn)
        return;
    m_drawn = global;
    placeWindow(false);
}

QRect NotchWindowLayer::box() const
{
    if (!m_xwayland)
        return m_frame;
    const QRect around = (m_input | m_drawn).boundingRect() & m_frame;
    return around.isEmpty() ? m_frame : around;
}

void NotchWindowLayer::placeWindow(bool shrinkNow)
{
    if (!m_window)
        return;
    const QRect target = box();
    const QRect now = m_window->geometry();
    // Nothing plays in a window not shown.
    shrinkNow = shrinkNow || !m_window->isVisible();
    if (target != now) {
        // A window that would lose any of its area keeps it until the closing has played.
        if (!shrinkNow && !target.contains(now)) {
            const QRect grown = now.isValid() ? target | now : target;
            if (grown != now)
                m_window->setGeometry(grown);
            m_shrink.start(kShrinkDelayMs);
        } else {
            m_shrink.stop();
            m_window->setGeometry(target);
        }
    } else {
        m_shrink.stop();
    }
    applyInputRegion();
}

void NotchWindowLayer::applyInputRegion()
{
    if (!m_window || !m_window->handle())
        return;
    const QPoint origin = m_window->geometry().topLeft();
    X11Ewmh::setInputRegion(m_window, m_input.translated(-origin));
    if (!m_xwayland)
        X11Ewmh::shareInputShapeWithFrame(m_window);
    // Without a compositing manager the transparent part of the window would show as a black box.
    if (X11Ewmh::compositingManagerRunning())
        X11Ewmh::setBoundingRegion(m_window, std::nullopt);
    else
        X11Ewmh::setBoundingRegion(m_window, m_drawn.translated(-origin));
}

bool NotchWindowLayer::isVisible() const { return m_window && m_window->isVisible(); }

void NotchWindowLayer::showWithoutFocus()
{
    if (!m_window)
        return;
    m_window->show();
    applyInputRegion();
    // Qt sets the window's transient parent again as it maps it.
    if (m_over)
        X11Ewmh::setTransientFor(uint32_t(m_window->winId()), m_over);
    // An override-redirect window is no window manager's to keep: asked to, mutter restacks a
    // window it doesn't stack.
    if (!m_stateSet && !m_xwayland) {
        X11Ewmh::keepAboveOnAllDesktops(m_window);
        m_stateSet = true;
    }
}

void NotchWindowLayer::hide()
{
    if (m_window)
        m_window->hide();
    m_stateSet = false;
}

void NotchWindowLayer::takeFocus()
{
    if (!m_window)
        return;
    const uint32_t active = X11Ewmh::activeWindow();
    if (active && active != uint32_t(m_window->winId()))
        m_previousActive = active;
    if (m_xwayland) {
        m_focusTime = X11Ewmh::startupTime(X11Ewmh::launchStartupId()).value_or(XCB_CURRENT_TIME);
        m_focusTaken = true;
        if (showCatcher()) {
            m_focusDeadline.start(kCatcherTakenMs);
            return;
        }
        X11Ewmh::focus(uint32_t(m_window->winId()), m_focusTime);
        return;
    }
    if (X11::available())
        X11Ewmh::activate(uint32_t(m_window->winId()));
    m_window->requestActivate();
}

bool NotchWindowLayer::hasFocus() const { return m_window && m_window->isActive(); }

void NotchWindowLayer::giveBackFocus()
{
    const bool held = std::exchange(m_focusTaken, false) && hasFocus();
    m_holding = false;
    if (m_previousActive) {
        X11Ewmh::activate(m_previousActive);
    } else if (held && m_catcher) {
        // The compositor gives the keys to the window it last focused once the focused desktop
        // window goes (a focus merely dropped after the desktop window came and went reaches
        // nobody).
        X11Ewmh::focus(m_catcher, XCB_CURRENT_TIME);
    } else if (held) {
        X11Ewmh::dropFocus();
    }
    hideCatcher();
    m_previousActive = 0;
}

// A window manager may stack a focused full-screen window above the windows kept above the
// others (openbox does), but keeps a window's transients above it: the panel becomes one of its
// transients while it shows over it, and is raised over the window it now belongs to, as a window
// manager may leave a new transient where it was until the next restack. Through XWayland the
// panel is above every managed window.
void NotchWindowLayer::setOverFullScreen(const QRect& screen)
{
    if (!m_window || m_xwayland || !X11::available())
        return;
    const uint32_t over = screen.isNull() ? 0 : X11Ewmh::fullScreenWindow(screen);
    if (over == m_over)
        return;
    const auto id = uint32_t(m_window->winId());
    if (!m_over)
        m_ownTransient = X11Ewmh::transientFor(id);
    m_over = over;
    X11Ewmh::setTransientFor(id, over ? over : m_ownTransient);
    if (over)
        X11Ewmh::raise(id);
}

void NotchWindowLayer::focusWindowChanged(QWindow* now)
{
    if (now == m_window) {
        m_holding = m_focusTaken;
        m_heldFor.start();
        return;
    }
    // Focus that moved to another of the app's windows (the settings) stays in the app.
    if (!std::exchange(m_holding, false) || now)
        return;
    // Taken back at once, before any hand could click: the compositor's refusal.
    if (m_heldFor.elapsed() < kRefusalMs) {
        m_focusTaken = false;
        hideCatcher();
        if (!std::exchange(m_refusalTold, true))
            Log::line(QStringLiteral("the compositor takes the keys back from the notch through XWayland: the open "
                                     "notch doesn't take typing, and a click in another window doesn't close it (the "
                                     "pointer leaving it and the toggle do)"));
        return;
    }
    // The keys went where the user clicked: nothing to give back.
    m_focusTaken = false;
    m_previousActive = 0;
    hideCatcher();
    if (m_focusLost)
        m_focusLost();
}

// Whether it mapped the catcher, which sets the focus once taken in.
bool NotchWindowLayer::showCatcher()
{
    xcb_connection_t* c = X11::connection();
    if (!c || !X11Ewmh::desktopWindowsSupported())
        return false;
    if (!m_catcher) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        // A window of 32 bits with a clear background shows the desktop through it.
        xcb_visualid_t visual = 0;
        for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && !visual; xcb_depth_next(&depths)) {
            if (depths.data->depth != 32)
                continue;
            for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
                    visual = v.data->visual_id;
                    break;
                }
        }
        if (!visual)
            return false;
        const xcb_colormap_t colormap = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
        m_catcher = xcb_generate_id(c);
        const uint32_t values[] = {0, 0, colormap};
        xcb_create_window(c, 32, m_catcher, screen->root, 0, 0, screen->width_in_pixels, screen->height_in_pixels, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, values);
        const X11::Atom desktop = X11::atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_catcher, X11::atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                            1, &desktop);
        // Not focused as it maps, only when clicked.
        const uint32_t never = 0;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_catcher, X11::atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32,
                            1, &never);
        // The server has the window before the watch's own connection names it.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        m_watch = CatcherWatch::start(m_catcher);
    }
    if (m_catcherShown)
        return false;
    m_catcherShown = true;
    if (m_watch)
        m_watch->focusOnceTaken(uint32_t(m_window->winId()), m_focusTime);
    xcb_map_window(c, m_catcher);
    xcb_flush(c);
    return m_watch != nullptr;
}

void NotchWindowLayer::hideCatcher()
{
    xcb_connection_t* c = X11::connection();
    m_focusDeadline.stop();
    if (m_watch)
        m_watch->cancel();
    if (!c || !m_catcher || !std::exchange(m_catcherShown, false))
        return;
    xcb_unmap_window(c, m_catcher);
    xcb_flush(c);
}
