#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>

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
};

// The Linux panel: a QWindow with the tool, frameless and stay-on-top flags, EWMH above and
// sticky, an X input shape, and a bounding shape while no compositing manager runs.
class NotchWindowLayer final : public NotchPanel {
public:
    explicit NotchWindowLayer(QWindow* window);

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

    QRegion inputRegion() const { return m_input; }

private:
    void applyInputRegion();

    QPointer<QWindow> m_window;
    QRegion m_input;
    QRegion m_drawn;
    uint32_t m_previousActive = 0;
    bool m_stateSet = false;
};
