#include "Platform/Panel/LayerShellPanel.h"

#include "Platform/Panel/LayerShellConnection.h"
#include "Platform/Panel/LayerShellOutsideClick.h"
#include "Platform/Panel/LayerShellPointerProbe.h"
#include "Platform/Wayland/WaylandSession.h"
#include "Support/Log.h"

// The protocol names an argument "namespace", a keyword of C++.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

namespace {

void panelConfigure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height)
{
    static_cast<LayerShellPanel*>(data)->configured(serial, width, height);
}

void panelClosed(void* data, zwlr_layer_surface_v1*) { static_cast<LayerShellPanel*>(data)->closed(); }

const zwlr_layer_surface_v1_listener kPanelListener{panelConfigure, panelClosed};

// A press in the panel's window, and the turn of our queue: Qt's thread reads the connection for
// every queue, but dispatches only its own, so ours is dispatched whenever the loop falls idle.
class PanelWatcher final : public QObject {
public:
    PanelWatcher(QWindow* window, std::function<void()> pressed, std::function<void()> idle)
        : QObject(window)
        , m_pressed(std::move(pressed))
    {
        window->installEventFilter(this);
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, std::move(idle));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_pressed();
        return false;
    }

private:
    std::function<void()> m_pressed;
};

} // namespace

LayerShellPanel::LayerShellPanel(QWindow* window)
    : m_window(window)
    , m_connection(std::make_unique<LayerShellConnection>())
{
    // No shell role from Qt: the surface takes the layer role below instead.
    window->setFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    window->setProperty("_q_showWithoutActivating", true);
    m_connection->bind();
    m_watcher = new PanelWatcher(
        window, [this] { clickedInside(); }, [this] { m_connection->dispatchPending(); });
    m_outside = std::make_unique<LayerShellOutsideClick>(*m_connection, m_watcher, [this] {
        if (m_outsideClick)
            m_outsideClick();
    });
    m_pointerProbe = std::make_unique<LayerShellPointerProbe>(*m_connection);
}

LayerShellPanel::~LayerShellPanel()
{
    delete m_watcher;
    detach();
    m_outside.reset();
    m_pointerProbe.reset();
}

bool LayerShellPanel::available()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
        && WaylandSession::offers("zwlr_layer_shell_v1");
}

bool LayerShellPanel::attach()
{
    if (m_layer)
        return true;
    if (!m_window || !m_connection->shell)
        return false;
    m_window->create();
    m_surface = static_cast<wl_surface*>(qtWaylandResource("surface", m_window));
    if (!m_surface) {
        Log::line(QStringLiteral("the notch window has no Wayland surface"));
        return false;
    }
    m_screen = screenOfFrame();
    auto* output = m_screen ? static_cast<wl_output*>(QGuiApplication::platformNativeInterface()->nativeResourceForScreen(
                       "output", m_screen))
                            : nullptr;
    m_layer = zwlr_layer_shell_v1_get_layer_surface(m_connection->shell, m_surface, output, layer(), "halvane-notch");
    zwlr_layer_surface_v1_add_listener(m_layer, &kPanelListener, this);
    // Anchored to the top edge alone: the compositor centres it on that edge.
    zwlr_layer_surface_v1_set_anchor(m_layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP);
    zwlr_layer_surface_v1_set_exclusive_zone(m_layer, 0);
    applyState();
    return true;
}

uint32_t LayerShellPanel::layer() const
{
    return m_above ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_TOP;
}

QScreen* LayerShellPanel::screenOfFrame() const { return QGuiApplication::screenAt(m_frame.center()); }

void LayerShellPanel::detach()
{
    if (m_outside)
        m_outside->stop();
    if (m_layer)
        zwlr_layer_surface_v1_destroy(m_layer);
    m_layer = nullptr;
    m_surface = nullptr;
    m_configured = {};
}

void LayerShellPanel::configured(uint32_t serial, uint32_t width, uint32_t height)
{
    if (!m_layer)
        return;
    zwlr_layer_surface_v1_ack_configure(m_layer, serial);
    m_configured = QSize(int(width), int(height));
}

void LayerShellPanel::closed()
{
    Log::line(QStringLiteral("the compositor closed the notch's layer surface"));
    detach();
}

void LayerShellPanel::applyState()
{
    if (!m_layer)
        return;
    if (m_connection->shellVersion >= ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION)
        zwlr_layer_surface_v1_set_layer(m_layer, layer());
    if (!m_frame.isEmpty())
        zwlr_layer_surface_v1_set_size(m_layer, uint32_t(m_frame.width()), uint32_t(m_frame.height()));
    // The watch goes before the keys are given back: while a popup holds the grab, the compositor
    // keeps the keys on it, and the window that had them before would never get them again; and
    // the focus the compositor gives back is no click of the user's.
    if (!watchWanted())
        m_outside->stop();
    // Only a panel that takes the keys asks for them: sway 1.7 gives the keys at once to a layer
    // surface that would take them on demand, and the pointer's opening must leave them where they
    // are. A click into the open panel takes them (clickedInside()).
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layer, m_focus ? LayerShellKeyboard::kExclusive : LayerShellKeyboard::kNone);
    applyInputRegion();
    wl_surface_commit(m_surface);
    m_connection->roundtrip();
    updateWatch();
}

void LayerShellPanel::clickedInside()
{
    if (m_open && !m_focus)
        takeFocus();
}

bool LayerShellPanel::watchWanted() const { return m_layer && m_open && m_focus; }

void LayerShellPanel::updateWatch()
{
    if (!watchWanted())
        m_outside->stop();
    else
        m_outside->start(m_layer);
}

void LayerShellPanel::applyInputRegion()
{
    if (!m_surface || !m_connection->compositor)
        return;
    wl_region* region = wl_compositor_create_region(m_connection->compositor);
    for (const QRect& r : m_input.translated(-m_frame.topLeft()))
        wl_region_add(region, r.x(), r.y(), r.width(), r.height());
    wl_surface_set_input_region(m_surface, region);
    wl_region_destroy(region);
}

void LayerShellPanel::setFrame(const QRect& frame)
{
    if (frame == m_frame)
        return;
    const bool resized = frame.size() != m_frame.size();
    m_frame = frame;
    if (m_window)
        m_window->setGeometry(frame);
    // A layer surface stays on the output it was made for: on another screen it is made anew.
    if (m_layer && screenOfFrame() != m_screen) {
        moveToScreen();
        return;
    }
    if (resized)
        applyState();
}

// The window is made anew with a surface of its own: Qt draws its next picture only once the
// compositor is done with its last one, and a surface that lost its role before that (the notch
// closing as a key or a link opens it on the other screen) would never be told, so the window
// would draw nothing there again.
void LayerShellPanel::moveToScreen()
{
    const bool shown = m_window && m_window->isVisible();
    detach();
    if (m_window)
        m_window->destroy();
    if (attach() && shown)
        m_window->show();
}

QRect LayerShellPanel::frame() const { return m_frame; }

void LayerShellPanel::setInputRegion(const QRegion& global)
{
    if (global == m_input)
        return;
    m_input = global;
    if (m_layer) {
        applyInputRegion();
        wl_surface_commit(m_surface);
    }
}

void LayerShellPanel::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    // A closed panel never keeps the keyboard, however it closed: an exclusive layer surface left
    // behind would hold every key, and the compositor gives focus back only once it is dropped.
    if (!open)
        m_focus = false;
    applyState();
}

bool LayerShellPanel::isVisible() const { return m_window && m_window->isVisible() && m_layer; }

void LayerShellPanel::showWithoutFocus()
{
    if (!m_window)
        return;
    if (!attach())
        return;
    if (m_focus) {
        m_focus = false;
        applyState();
    }
    m_window->show();
}

void LayerShellPanel::hide()
{
    detach();
    if (m_window)
        m_window->hide();
}

void LayerShellPanel::takeFocus()
{
    if (m_focus)
        return;
    m_focus = true;
    applyState();
    if (m_window)
        m_window->requestActivate();
}

void LayerShellPanel::setAboveFullScreen(bool above)
{
    if (above == m_above)
        return;
    m_above = above;
    if (!m_layer)
        return;
    // The layer changes with the surface's next commit; a layer shell of the first version sets
    // it only as the surface is made.
    if (m_connection->shellVersion >= ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION)
        applyState();
    else
        moveToScreen();
}

bool LayerShellPanel::hasFocus() const { return m_window && m_window->isActive(); }

void LayerShellPanel::giveBackFocus()
{
    if (!m_focus)
        return;
    m_focus = false;
    applyState();
}

std::optional<QPoint> LayerShellPanel::locatePointer() { return m_pointerProbe->locate(); }
