#pragma once

#include "Platform/PointerMonitor.h"

#include <QAbstractNativeEventFilter>
#include <QTimer>

#include <xcb/xcb.h>

// Follows the pointer by asking the X server where it is, and only reports when something changed.
// It asks when the pointer moved or a button changed (XInput2 raw events on the root window), when
// it crossed into or out of one of the app's windows (a warp sends no raw event, but does cross),
// and often while a button is held; otherwise never, so an idle desktop and an open panel the
// pointer rests on wake the app for nothing. Without XInput2 it asks seldom far from the notch and
// often close to it.
// A raw event is answered at once, so the pointer reaching the notch is seen without waiting for
// a timer; the events of a quick move share one look per quiet span. A press is reported even
// when its button is up again by the time of the look.
class X11PointerMonitor final : public PointerMonitor, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11PointerMonitor(QObject* parent = nullptr);
    ~X11PointerMonitor() override;

    QPoint position() const override { return m_position; }
    bool dragInProgress() const override { return m_dragging; }
    void setClose(bool close) override;
    // Looks now: a warp elsewhere on the desktop crosses none of the app's windows.
    void locate() override { poll(); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Whether the X server sends this monitor raw pointer events (else it polls seldom).
    bool followsRawEvents() const { return m_xinputOpcode >= 0; }

    static constexpr int kCloseIntervalMs = 25;
    static constexpr int kFarIntervalMs = 120;
    // After a look prompted by a raw event, the span in which further events prompt only one
    // more look, taken at its end.
    static constexpr int kRawQuietMs = 30;

private:
    void poll();
    void rawEvent();
    void quietEnded();
    void reschedule();
    bool dndSourceActive() const;
    bool selectRawEvents();

    QTimer m_timer;
    QTimer m_rawQuiet;
    bool m_rawMissed = false; // raw events came during the quiet span
    bool m_pressUnseen = false; // a raw press of a button the looks haven't seen held yet
    int m_xinputOpcode = -1; // set while raw events are selected
    // Qt's connection to the X server and its root window, which live as long as the app:
    // looked up once, not on every look.
    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
    QPoint m_position;
    uint16_t m_buttons = 0;
    bool m_dragging = false;
    bool m_close = false;
};
