#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>

class CommandBar;
class NotchModel;
class NotchWindowController;
#include <QWindow>

// The open notch's keyboard and touchpad: keys close the notch, drive the command bar and switch
// tabs; horizontal two-finger swipes switch tabs. Installed on the application, it sees every key
// press of every window of the app before the window does, and the notch window's scrolling.
class NotchInput final : public QObject {
    Q_OBJECT

public:
    // One key press as the rules see it: Qt's key, modifiers and text; whether it went to the
    // notch panel; whether a text field of the open notch has focus.
    struct Key {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool inPanel = true;
        bool editing = false;
        // The window cancels on Escape itself (the feedback form): the key goes on to it once
        // the rule has closed the bar or the notch.
        bool passesEscape = false;
    };

    // One scroll event. Touchpads on X11 report no gesture phases: a gesture ends after a pause.
    struct Scroll {
        QPointF delta; // pixel deltas; empty for a wheel with notches only
        bool precise = true; // from a touchpad (pixel deltas) rather than wheel notches
        bool momentum = false;
        Qt::ScrollPhase phase = Qt::NoScrollPhase;
        bool inverted = false; // natural scrolling: the deltas follow the fingers
        QPointF global; // the pointer
        qint64 ms = 0; // when, on a monotonic clock
    };

    static constexpr qint64 GesturePauseMs = 250;
    static constexpr double SwipeThreshold = 55;

    // `commandBar` answers the command bar, or null when none exists (the keys then only close
    // the notch and swallow what would have gone to the bar).
    NotchInput(NotchModel& model, NotchWindowController& controller, std::function<CommandBar*()> commandBar,
               QObject* parent = nullptr);

    // The notch panel's window; key presses elsewhere only get the Escape rule. Windows whose
    // object name starts with "feedback" also get their Escape.
    void setPanel(QWindow* panel) { m_panel = panel; }

    // True when the key was handled (and is swallowed).
    bool handleKey(const Key& key);
    void handleScroll(const Scroll& scroll);

    double swipeX() const { return m_swipeX; }
    bool swipeFired() const { return m_swipeFired; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editingInPanel() const;
    void resetSwipe();

    NotchModel& m_model;
    NotchWindowController& m_controller;
    std::function<CommandBar*()> m_commandBar;
    QPointer<QWindow> m_panel;
    double m_swipeX = 0;
    bool m_swipeFired = false;
    qint64 m_lastScrollMs = -1;
};
