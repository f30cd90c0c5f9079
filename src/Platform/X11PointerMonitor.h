#pragma once

#include "Platform/PointerMonitor.h"

#include <QAbstractNativeEventFilter>
#include <QTimer>

// Follows the pointer by asking the X server where it is: often while it is close to the notch or a
// button is held, and only reports when something changed. Far from the notch it asks only when
// the pointer moved or a button changed (XInput2 raw events on the root window) and once a
// second besides, so an idle desktop costs next to nothing; without XInput2 it asks seldom.
class X11PointerMonitor final : public PointerMonitor, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11PointerMonitor(QObject* parent = nullptr);
    ~X11PointerMonitor() override;

    QPoint position() const override { return m_position; }
    bool dragInProgress() const override { return m_dragging; }
    void setClose(bool close) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Whether the X server sends this monitor raw pointer events (else it polls seldom).
    bool followsRawEvents() const { return m_xinputOpcode >= 0; }

    static constexpr int kCloseIntervalMs = 25;
    static constexpr int kFarIntervalMs = 120;
    // After a raw event, the one question that many events in a row share.
    static constexpr int kRawCoalesceMs = 30;
    // With raw events, still a look now and then: a warped pointer sends none.
    static constexpr int kSafetyIntervalMs = 1000;

private:
    void poll();
    void reschedule();
    bool dndSourceActive() const;
    bool selectRawEvents();

    QTimer m_timer;
    QTimer m_rawKick;
    int m_xinputOpcode = -1; // set while raw events are selected
    QPoint m_position;
    uint16_t m_buttons = 0;
    bool m_dragging = false;
    bool m_close = false;
};
