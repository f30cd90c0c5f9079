#pragma once

#include "Platform/PointerMonitor.h"

#include <QTimer>

// Follows the pointer by asking the X server where it is: often while it is close to the notch or a
// button is held, seldom otherwise, and only reports when something changed.
class X11PointerMonitor final : public PointerMonitor {
    Q_OBJECT
public:
    explicit X11PointerMonitor(QObject* parent = nullptr);

    QPoint position() const override { return m_position; }
    bool dragInProgress() const override { return m_dragging; }
    void setClose(bool close) override;

    static constexpr int kCloseIntervalMs = 25;
    static constexpr int kFarIntervalMs = 120;

private:
    void poll();
    bool dndSourceActive() const;

    QTimer m_timer;
    QPoint m_position;
    uint16_t m_buttons = 0;
    bool m_dragging = false;
    bool m_close = false;
};
