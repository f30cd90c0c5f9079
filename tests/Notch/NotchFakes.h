/*
 * The fakes keep their state in public fields: a test sets what the controller will be told and
 * reads back what the controller did. Helpers that change screens or the pointer store the new
 * state first and then emit the signal, so a slot that asks back gets the new values.
 * ControllerRig joins one of each to a model, a host and a controller.
 */
#pragma once

// Stand-ins for the window system, so the controller's rules run without a display.

#include "Notch/NotchModel.h"
#include "Notch/NotchWindowController.h"
#include "Platform/DesktopWindows.h"
#include "Platform/Panel/NotchWindowLayer.h"
#include "Platform/PointerMonitor.h"
#include "Platform/Panel/ScreenInfo.h"
#include "Support/Defaults.h"

#include <memory>

class FakePanel final : public NotchPanel {
public:
    void setFrame(const QRect& f) override { frameRect = f; }
    QRect frame() const override { return frameRect; }
    void setInputRegion(const QRegion& r) override { input = r; }
    void setDrawnRegion(const QRegion& r) override { drawn = r; }
    bool isVisible() const override { return visible; }
    void showWithoutFocus() override { visible = true; }
    void hide() override { visible = false; }
    // Keeps the level the panel had at this moment, so raising it only after taking focus leaves
    // focusedAbove false.
    void takeFocus() override
    {
        focused = true;
        focusedAbove = aboveFullScreen;
    }
    bool hasFocus() const override { return focused; }
    // Counts each call, even one made without focus, and leaves focusedAbove as it was.
    void giveBackFocus() override
    {
        focused = false;
        ++focusReturns;
    }
    void setAboveFullScreen(bool above) override { aboveFullScreen = above; }

    QRect frameRect;
    QRegion input;
    QRegion drawn;
    bool visible = false;
    bool focused = false;
    int focusReturns = 0;
    bool aboveFullScreen = false;
    bool focusedAbove = false; // above full-screen windows as it last took the keys
};

class FakeScreens final : public ScreenInfo {
public:
    QList<ScreenFacts> screens() const override { return list; }
    // Writing to list directly changes the answer without emitting screensChanged.
    void set(const QList<ScreenFacts>& screens)
    {
        list = screens;
        emit screensChanged();
    }
    QList<ScreenFacts> list;
};

class FakePointer final : public PointerMonitor {
public:
    QPoint position() const override { return at; }
    bool dragInProgress() const override { return dragging; }
    void moveTo(QPoint p, bool drag = false)
    {
        at = p;
        dragging = drag;
        emit moved(p, drag);
    }
    void click(QPoint p)
    {
        at = p;
        emit pressed(p);
    }
    // Starts outside the rig's default screen, so the pointer is over nothing until a test moves
    // it.
    QPoint at{-1000, -1000};
    bool dragging = false;
};

class FakeDesktop final : public DesktopWindows {
public:
    // Matches the exact rectangle: one that merely overlaps the screen doesn't count.
    bool hasFullScreenWindow(const QRect& screen) const override { return fullScreen.contains(screen); }
    QList<QRect> fullScreen;
};

inline ScreenFacts screen(const QString& name, QRect geometry, int topPanel, bool builtIn = false, bool primary = false)
{
    // Takes topPanel off the top only: 1920×1080 at (0, 0) with 27 leaves 1920×1053 at (0, 27).
    return ScreenFacts{name, geometry, geometry.adjusted(0, topPanel, 0, 0), builtIn, primary};
}

// A notch model and its window controller over the fakes, on one built-in 1920×1080 screen
// unless other screens are given.
// The rest of the app as the controller asks it.
struct FakeControllerHost : NotchWindowController::Host {
    std::optional<NotchTab> preferred;
    bool dragFiles = false;
    bool ownWindow = false;
    bool popup = false;
    std::optional<NotchTab> preferredTab() override { return preferred; }
    bool popupOpen() override { return popup; }
    bool dragHoldsFiles() override { return dragFiles; }
    bool ownWindowAt(QPoint) override { return ownWindow; }
};

struct ControllerRig {
    FakeControllerHost host;
    NotchModel model{Defaults::shared()};
    FakePanel panel;
    FakeScreens screens;
    FakePointer pointer;
    FakeDesktop desktop;
    // Declared last so that it is destroyed first, while the model, host and fakes it was given
    // still exist.
    std::unique_ptr<NotchWindowController> controller;

    explicit ControllerRig(const QList<ScreenFacts>& list = {screen("eDP-1", {0, 0, 1920, 1080}, 27, true, true)})
    {
        // Filled before the controller is made, so the screens are there from its construction on
        // and no signal is needed.
        screens.list = list;
        controller = std::make_unique<NotchWindowController>(model, Defaults::shared(), panel, screens, pointer, desktop,
                                                             &host);
    }
};
