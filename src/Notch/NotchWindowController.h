#pragma once

#include "Notch/DelayedJob.h"
#include "Notch/NotchTab.h"
#include "Platform/Panel/ScreenInfo.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class Defaults;
class DesktopWindows;
class NotchModel;
class NotchPanel;
class PointerMonitor;

// Owns the notch panel: measures the notch of the chosen screen, places the panel at the top
// centre, hides it over other applications' full-screen windows, opens it when the pointer rests
// on it or a drag arrives, and closes it when the pointer leaves or a click lands elsewhere.
// expand() and collapse() are the only way anything opens or closes the notch.
class NotchWindowController final : public QObject {
    Q_OBJECT

public:
    // What the controller asks of the rest of the app. By default no tab is preferred, no drag
    // holds files and no window is the app's own.
    class Host {
    public:
        virtual ~Host() = default;
        // The tab to show when the notch opens without one.
        virtual std::optional<NotchTab> preferredTab() { return std::nullopt; }
        // Whether the drag in progress carries files (a drag of files opens the Shelf, others Later).
        virtual bool dragHoldsFiles() { return false; }
        // Whether one of this application's own windows (not the panel) is at a global point:
        // clicks there don't close the notch.
        virtual bool ownWindowAt(QPoint) { return false; }
        // Whether a menu or popup of the open panel shows: it holds the notch open though the
        // pointer leaves, as a menu holds the pointer until it closes.
        virtual bool popupOpen() { return false; }
    };

    // On the user's settings of where the notch shows and how it opens; `host`, when given,
    // outlives the controller.
    NotchWindowController(NotchModel& model, Defaults& defaults, NotchPanel& panel, ScreenInfo& screens,
                          PointerMonitor& pointer, DesktopWindows& desktop, Host* host = nullptr,
                          QObject* parent = nullptr);

    void expand(std::optional<NotchTab> tab, bool byHotkey, std::optional<bool> takeFocus = std::nullopt);
    void collapse();
    // The open notch takes the keyboard for a screen that needs it though the pointer opened the
    // notch (the file-action panel a drop opened), and gives it back to the window that had it
    // once that screen closes; closing the notch gives it back too. A notch that held the
    // keyboard already keeps it.
    void takeKeyboard();
    void giveKeyboardBack();
    // A tap on the closed notch opens it as the hot key would.
    Q_INVOKABLE void expandFromTap() { expand(std::nullopt, true); }
    Q_INVOKABLE void toggle();

    void layout();
    void updateVisibility();
    // Whether the closed notch shows a live activity on its wings (they are drawn and take clicks).
    void setLiveShowing(bool showing);

    std::optional<ScreenFacts> chosenScreen() const;
    QRectF rect(double width, double height) const;
    QRectF hotRect() const;
    QRectF expandedRect() const;
    QRectF bannerRect() const;
    // The black surface as drawn: the closed notch with its wings, or the open panel.
    QRectF surfaceRect() const;
    bool pointerInside(const QRectF& area) const;
    // Where the pointer was last found on the desktop, over any window.
    QPoint pointer() const;

    const DelayedJob& hoverWork() const { return m_hoverWork; }
    const DelayedJob& collapseWork() const { return m_collapseWork; }
    const DelayedJob& releaseWork() const { return m_releaseWork; }
    // For tests and benchmarks: run a pending job now.
    void runHoverWork() { m_hoverWork.runNow(); }
    void runCollapseWork() { m_collapseWork.runNow(); }

    static constexpr int kVisibilityDelayMs = 600;
    static constexpr int kReleaseDelayMs = 1000;

signals:
    // After every opening.
    void opened();
    // The notch has stayed closed past its closing animation: the open panel's content is gone
    // by then, and what it left behind (caches, freed heap) can go too.
    void contentReleasable();

private:
    void mouseMoved(bool dragging);
    void pressed(QPoint position);
    void followPointer();
    void screensChanged();
    void updateInputRegion();
    void trackCloseness();
    std::optional<ScreenFacts> builtIn() const;
    bool followsPointer() const;
    bool popupOpen() const { return m_host && m_host->popupOpen(); }

    NotchModel& m_model;
    Defaults& m_defaults;
    NotchPanel& m_panel;
    ScreenInfo& m_screens;
    PointerMonitor& m_pointer;
    DesktopWindows& m_desktop;
    Host* m_host;
    bool m_liveShowing = false;
    bool m_keyboardTaken = false; // by takeKeyboard(), until given back
    std::optional<QString> m_current; // name of the screen the notch follows
    DelayedJob m_hoverWork{this};
    DelayedJob m_collapseWork{this};
    DelayedJob m_releaseWork{this};
    DelayedJob m_visibilityWork{this};
};
