#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QTimer>

#include <functional>
#include <memory>

class QWindow;

// The notch panel as the window system sees it: a frameless window above all others on every
// desktop, shown without taking focus, that lets clicks through outside the drawn areas.
class NotchPanel {
public:
    virtual ~NotchPanel() = default;
    virtual void setFrame(const QRect& frame) = 0;
    virtual QRect frame() const = 0;
    // The parts of the panel (global coordinates) that take pointer input.
    virtual void setInputRegion(const QRegion& global) = 0;
    // The parts of the panel (global coordinates) that are drawn. Where no compositing manager
    // blends the window's transparent rest into the desktop, only these parts are shown.
    virtual void setDrawnRegion(const QRegion& global) = 0;
    // The panel is open (it may take keyboard focus when the user clicks in it) or closed.
    virtual void setOpen(bool open) { Q_UNUSED(open) }
    virtual bool isVisible() const = 0;
    virtual void showWithoutFocus() = 0;
    virtual void hide() = 0;
    // Takes keyboard focus, remembering which window had it.
    virtual void takeFocus() = 0;
    virtual bool hasFocus() const = 0;
    // Gives keyboard focus back to the window that had it before.
    virtual void giveBackFocus() = 0;
    // The shown panel stays over another application's full-screen window on `screen` (global,
    // device-independent); a null rectangle: no such window is under it.
    virtual void setOverFullScreen(const QRect& screen) { Q_UNUSED(screen) }
    // Where the window system can't tell of other applications' full-screen windows but stacks
    // them (a layer shell's compositor): whether the panel is drawn above a focused full-screen
    // window, or left under it as the compositor leaves its other panels, where it shows nothing
    // and takes no input.
    virtual void setAboveFullScreen(bool above) { Q_UNUSED(above) }
};

// The Linux panel: a QWindow with the tool, frameless and stay-on-top flags, EWMH above and
// sticky, an X input shape, and a bounding shape while no compositing manager runs.
//
// Through XWayland the compositor hands the pointer to the whole X window: XWayland passes no
// input shape on to it, and mutter reads one only as the window maps. There the window spans
// only what takes the pointer and what is drawn (the closed notch, its hover area, a banner; the
// open panel), growing at once and shrinking once the closing animation has played, so a click
// beside the notch reaches the window under it.
//
// Through XWayland the app sees no click outside its own windows, and the compositor activates
// no override-redirect window: the panel sets the X focus itself (at the time the launch that
// asked was started, when the desktop stamped one), and learns of a click elsewhere by losing
// the keys to the window clicked. A click on the bare desktop moves the keys nowhere; where the
// window manager keeps desktop windows beneath the others, the panel that holds the keys lays
// a clear one there, which such a click focuses. A compositor may take the keys straight back
// (sway does): the panel then stays open without them, as it would have stayed without asking.
//
// mutter disregards a focus change it learns of before the X server has run two requests of its
// own since its last one (it takes it for the echo of that one), and the Wayland keys then stay
// where they were; idle since it focused the user's Wayland window, it would disregard the
// panel's. The panel that lays the clear desktop window therefore sets the focus once the window
// manager has mapped that window, which it does with requests of its own; a
// thread of its own waits for that, so the keys don't wait on the drawing of the opening panel.
class NotchWindowLayer final : public NotchPanel {
public:
    explicit NotchWindowLayer(QWindow* window);
    ~NotchWindowLayer() override;

    void setFrame(const QRect& frame) override;
    QRect frame() const override;
    void setInputRegion(const QRegion& global) override;
    void setDrawnRegion(const QRegion& global) override;
    bool isVisible() const override;
    void showWithoutFocus() override;
    void hide() override;
    void takeFocus() override;
    bool hasFocus() const override;
    void giveBackFocus() override;
    void setOverFullScreen(const QRect& screen) override;

    QRegion inputRegion() const { return m_input; }
    // Called when the panel that took the keys loses them to another application's window.
    void setFocusLost(std::function<void()> focusLost) { m_focusLost = std::move(focusLost); }

private:
    void applyInputRegion();
    // Through XWayland: the rectangle (global) the window spans, around what takes the pointer
    // and what is drawn; and whether the window may shrink to it now.
    QRect box() const;
    void placeWindow(bool shrinkNow);
    void focusWindowChanged(QWindow* now);
    class CatcherWatch;
    class ReparentWatch;

    bool showCatcher();
    void hideCatcher();

    QPointer<QWindow> m_window;
    QRect m_frame; // as the controller placed it; the window itself spans box() through XWayland
    QTimer m_shrink; // lets the closing animation finish in the larger window first
    QRegion m_input;
    QRegion m_drawn;
    uint32_t m_previousActive = 0;
    bool m_stateSet = false;
    bool m_xwayland = false;
    bool m_focusTaken = false; // asked for the keys and not given them back
    bool m_holding = false; // has the keys it took
    QElapsedTimer m_heldFor; // since it got them
    bool m_refusalTold = false;
    uint32_t m_catcher = 0; // the clear desktop window, once made
    bool m_catcherShown = false; // asked to map since it last went
    std::unique_ptr<CatcherWatch> m_watch; // sets the focus once the window manager has taken it in
    uint32_t m_focusTime = 0; // the server time the keys are taken as of
    QTimer m_focusDeadline; // or, with no word from the window manager, once this runs out
    uint32_t m_over = 0; // the full-screen window the panel is transient for
    uint32_t m_ownTransient = 0; // what the panel was transient for before
    std::unique_ptr<ReparentWatch> m_reparented; // the window manager's frame, once it has one
    std::function<void()> m_focusLost;
};
