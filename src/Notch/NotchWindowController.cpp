#include "Notch/NotchWindowController.h"

#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"
#include "Platform/DesktopWindows.h"
#include "Support/Defaults.h"
#include "Support/Settings/NotchSettings.h"
#include "Platform/Panel/NotchWindowLayer.h"
#include "Platform/PointerMonitor.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

constexpr int kCollapseMs = 350;
constexpr int kCollapseWhileDraggingMs = 800;
constexpr int kDragOpenMs = 50;
// Within this distance of the notch the pointer is tracked closely.
constexpr double kCloseMargin = 160;

} // namespace

NotchWindowController::NotchWindowController(NotchModel& model, Defaults& defaults, NotchPanel& panel,
                                             ScreenInfo& screens, PointerMonitor& pointer, DesktopWindows& desktop,
                                             Host* host, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_defaults(defaults)
    , m_panel(panel)
    , m_screens(screens)
    , m_pointer(pointer)
    , m_desktop(desktop)
    , m_host(host)
{
    layout();
    m_panel.showWithoutFocus();
    updateInputRegion();
    // A full-screen window may be there already, before any change of the desktop.
    updateVisibility();
    connect(&m_pointer, &PointerMonitor::moved, this, [this](QPoint, bool dragging) { mouseMoved(dragging); });
    connect(&m_pointer, &PointerMonitor::pressed, this, &NotchWindowController::pressed);
    connect(&m_screens, &ScreenInfo::screensChanged, this, &NotchWindowController::screensChanged);
    // A burst of changes (a window restacked as it goes full screen and takes the focus) is read
    // once, when the window manager has settled.
    connect(&m_desktop, &DesktopWindows::desktopChanged, this, [this] {
        if (!m_visibilityWork.isPending())
            m_visibilityWork.schedule(kVisibilityDelayMs, [this] { updateVisibility(); });
    });
    connect(&m_model, &NotchModel::bannerShowingChanged, this, &NotchWindowController::updateInputRegion);
    connect(&m_model, &NotchModel::scaleChanged, this, &NotchWindowController::layout);
    // The display and the full-screen rule, whoever changed them; hovering reads its own
    // settings as the pointer arrives.
    m_defaults.follow(Settings::notchDisplay, this, [this] {
        layout();
        updateVisibility();
    });
    m_defaults.follow(Settings::hideInFullScreen, this, [this] { updateVisibility(); });
}

bool NotchWindowController::followsPointer() const
{
    return m_defaults.get(Settings::notchDisplay) == QLatin1String("follow");
}

std::optional<ScreenFacts> NotchWindowController::builtIn() const
{
    const QList<ScreenFacts> all = m_screens.screens();
    for (const auto& pick : {&ScreenFacts::builtIn, &ScreenFacts::primary})
        for (const ScreenFacts& s : all)
            if (s.*pick)
                return s;
    if (all.isEmpty())
        return std::nullopt;
    return all.first();
}

std::optional<ScreenFacts> NotchWindowController::chosenScreen() const
{
    if (m_current && followsPointer())
        for (const ScreenFacts& s : m_screens.screens())
            if (s.name == *m_current)
                return s;
    return builtIn();
}

void NotchWindowController::layout()
{
    const auto screen = chosenScreen();
    if (!screen)
        return;
    // Linux displays have no camera notch: a pseudo-notch as tall as the top panel is drawn.
    const double height = std::clamp(double(screen->topPanelHeight()), NotchGeometry::minNotchHeight, NotchGeometry::maxNotchHeight);
    m_model.setNotchSize({NotchGeometry::pseudoNotchWidth, height});
    m_model.setHasNotch(false);
    const QSizeF size = m_model.windowSize();
    const QRect& g = screen->geometry;
    m_panel.setFrame(
        QRect(qRound(g.x() + g.width() / 2.0 - size.width() / 2), g.y(), qRound(size.width()), qRound(size.height())));
    updateInputRegion();
}

QRectF NotchWindowController::rect(double width, double height) const
{
    const auto screen = chosenScreen();
    if (!screen)
        return QRectF(0, 0, 0, 0);
    const QRect& g = screen->geometry;
    return QRectF(g.x() + g.width() / 2.0 - width / 2, g.y(), width, height);
}

QRectF NotchWindowController::hotRect() const
{
    const QSizeF hover = NotchGeometry::hoverSize(m_model.notchSize());
    return rect(hover.width(), hover.height());
}

QRectF NotchWindowController::expandedRect() const
{
    const QSizeF open = m_model.openSize();
    const double m = NotchGeometry::openPointerMargin;
    return rect(open.width(), open.height()).adjusted(-m, -m, m, m);
}

QRectF NotchWindowController::bannerRect() const
{
    const QSizeF banner = NotchGeometry::bannerSize(m_model.notchSize());
    return rect(banner.width(), banner.height());
}

QRectF NotchWindowController::surfaceRect() const
{
    if (m_model.expanded()) {
        const QSizeF open = m_model.openSize();
        return rect(open.width(), open.height());
    }
    const QSizeF closed = NotchGeometry::closedSize(m_model.notchSize(), m_liveShowing);
    return rect(closed.width(), closed.height());
}

void NotchWindowController::setLiveShowing(bool showing)
{
    if (showing == m_liveShowing)
        return;
    m_liveShowing = showing;
    updateInputRegion();
}

bool NotchWindowController::pointerInside(const QRectF& area) const { return area.contains(m_pointer.position()); }

QPoint NotchWindowController::pointer() const { return m_pointer.position(); }

void NotchWindowController::updateInputRegion()
{
    QRegion input;
    QRegion drawn;
    if (m_model.expanded()) {
        input = expandedRect().toAlignedRect();
        drawn = NotchGeometry::openShape(m_model.scale()).region(surfaceRect());
    } else {
        // The hover area, and the wings of a live activity, whose tap opens the notch.
        drawn = NotchGeometry::closedShape(m_liveShowing).region(surfaceRect());
        input = hotRect().toAlignedRect() | surfaceRect().toAlignedRect();
        if (m_model.bannerShowing()) {
            input += bannerRect().toAlignedRect();
            drawn += bannerRect().toAlignedRect();
        }
    }
    // The clip cycle's notch leaves the keyboard with the window the paste goes to.
    m_panel.setOpen(m_model.expanded() && !m_model.clipCycle());
    m_panel.setInputRegion(input);
    m_panel.setDrawnRegion(drawn);
}

void NotchWindowController::updateVisibility()
{
    const auto screen = chosenScreen();
    if (!screen)
        return;
    // No Linux screen has a notch, so the full-screen rule applies on every screen.
    const bool fullScreen = m_desktop.hasFullScreenWindow(screen->geometry);
    const bool hide = m_defaults.get(Settings::hideInFullScreen) && !m_model.expanded() && fullScreen;
    if (hide) {
        if (m_panel.isVisible())
            m_panel.hide();
    } else if (!m_panel.isVisible()) {
        m_panel.showWithoutFocus();
        updateInputRegion();
    }
    // Shown, it shows over the full-screen window too.
    m_panel.setOverFullScreen(!hide && fullScreen ? screen->geometry : QRect());
    // Where no full-screen window can be seen, the compositor stacks the notch: above them while
    // open or when the user keeps it shown over them, under them (out of sight) otherwise.
    m_panel.setAboveFullScreen(m_model.expanded() || !m_defaults.get(Settings::hideInFullScreen));
}

void NotchWindowController::screensChanged()
{
    if (m_current) {
        const QList<ScreenFacts> all = m_screens.screens();
        if (std::none_of(all.begin(), all.end(), [this](const ScreenFacts& s) { return s.name == *m_current; }))
            m_current.reset();
    }
    layout();
}

void NotchWindowController::followPointer()
{
    if (!followsPointer() || m_model.expanded())
        return;
    const QPoint at = m_pointer.position();
    for (const ScreenFacts& s : m_screens.screens()) {
        if (!s.geometry.contains(at))
            continue;
        const auto chosen = chosenScreen();
        if (chosen && chosen->name == s.name)
            return;
        m_current = s.name;
        layout();
        updateVisibility();
        return;
    }
}

void NotchWindowController::trackCloseness()
{
    const QRectF area = m_model.expanded() ? expandedRect() : hotRect().united(bannerRect());
    m_pointer.setClose(
        m_model.expanded() || pointerInside(area.adjusted(-kCloseMargin, 0, kCloseMargin, kCloseMargin)));
}

void NotchWindowController::mouseMoved(bool dragging)
{
    followPointer();
    trackCloseness();
    if (m_model.expanded()) {
        if (pointerInside(expandedRect())) {
            m_collapseWork.cancel();
            m_model.setEngaged(true);
            m_model.setOpenedByHotkey(false);
            return;
        }
        // A hot-key opening stays open until the pointer has engaged and left; an open menu
        // keeps it open until the menu closes (a click elsewhere closes both).
        if (m_model.openedByHotkey() || m_collapseWork.isPending() || popupOpen())
            return;
        m_collapseWork.schedule(dragging ? kCollapseWhileDraggingMs : kCollapseMs, [this] {
            // A text field that took the keys meanwhile holds it open as a hot-key opening does.
            if (!pointerInside(expandedRect()) && !popupOpen() && !m_model.openedByHotkey())
                collapse();
        });
        return;
    }
    const bool inHot = pointerInside(hotRect());
    if (m_model.bannerShowing() && pointerInside(bannerRect()) && !inHot) {
        m_hoverWork.cancel();
        return;
    }
    const bool wanted = inHot && (dragging || m_defaults.get(Settings::openOnHover));
    if (!wanted) {
        m_hoverWork.cancel();
        return;
    }
    if (m_hoverWork.isPending())
        return; // the delay counts from the first move into the area
    const int delay = dragging ? kDragOpenMs : qRound(m_defaults.get(Settings::hoverDelay) * 1000);
    m_hoverWork.schedule(delay, [this, dragging] {
        if (!pointerInside(hotRect()))
            return;
        std::optional<NotchTab> tab;
        if (dragging)
            tab = (m_host && m_host->dragHoldsFiles()) ? NotchTab::Kind::Shelf : NotchTab::Kind::Later;
        expand(tab, false);
    });
}

void NotchWindowController::pressed(QPoint position)
{
    if (!m_model.expanded())
        return;
    // A press in the open panel engages it as a move into it does: a panel that opened under a
    // resting pointer (a peek) would otherwise close under the press, and the click meant for it
    // (a jump to the agent's terminal) would be lost, the keyboard left with the closed notch.
    if (expandedRect().contains(position)) {
        m_model.setEngaged(true);
        return;
    }
    if (m_host && m_host->ownWindowAt(position))
        return; // clicks in this application's own windows don't close the notch
    collapse();
}

void NotchWindowController::expand(std::optional<NotchTab> tab, bool byHotkey, std::optional<bool> takeFocus)
{
    if (byHotkey) {
        m_pointer.locate();
        followPointer();
    }
    m_releaseWork.cancel();
    // A hover opening on its way is moot: run after this one, it would open the notch again and
    // could change the tab this opening chose.
    m_hoverWork.cancel();
    // The pointer already in the open panel has engaged it, for this opening too: leaving closes it.
    const bool engagedHere = m_model.expanded() && m_model.engaged() && pointerInside(expandedRect());
    const bool hidden = !m_panel.isVisible();
    if (hidden)
        m_panel.showWithoutFocus();
    if (!tab && m_host)
        tab = m_host->preferredTab();
    if (tab)
        m_model.setTab(*tab);
    m_model.setOpenedByHotkey(byHotkey && !engagedHere);
    // It stays open until the pointer has engaged and left, also when a closing was on its way.
    if (byHotkey)
        m_collapseWork.cancel();
    if (!m_model.expanded()) {
        m_model.setEngaged(false);
        m_model.setMode(NotchModel::Mode::Expanded);
    }
    // A notch hidden over a full-screen window shows over it while open, before it takes the keys:
    // an open panel out of sight under a full-screen window would hold every key.
    updateVisibility();
    updateInputRegion();
    trackCloseness();
    if (takeFocus.value_or(byHotkey))
        m_panel.takeFocus();
    emit opened();
}

void NotchWindowController::collapse()
{
    m_hoverWork.cancel();
    m_collapseWork.cancel();
    m_model.setOpenedByHotkey(false);
    if (!m_model.expanded())
        return;
    m_model.setMode(NotchModel::Mode::Collapsed);
    m_releaseWork.schedule(kReleaseDelayMs, [this] { emit contentReleasable(); });
    updateInputRegion();
    trackCloseness();
    if (std::exchange(m_keyboardTaken, false) || m_panel.hasFocus()) {
        m_panel.giveBackFocus();
        m_panel.showWithoutFocus();
    }
    // Closed, it hides again over a full-screen window where the user asked for that, once its
    // closing has been seen.
    if (m_defaults.get(Settings::hideInFullScreen))
        QTimer::singleShot(kVisibilityDelayMs, this, &NotchWindowController::updateVisibility);
}

void NotchWindowController::takeKeyboard()
{
    if (!m_model.expanded() || m_keyboardTaken || m_panel.hasFocus())
        return;
    m_keyboardTaken = true;
    m_panel.takeFocus();
}

void NotchWindowController::giveKeyboardBack()
{
    if (!m_keyboardTaken)
        return;
    m_keyboardTaken = false;
    m_panel.giveBackFocus();
    m_panel.showWithoutFocus();
}

void NotchWindowController::toggle()
{
    if (m_model.expanded())
        collapse();
    else
        expand(std::nullopt, true);
}
