/*
 * Fits a window into its screen's available area in two passes. The first uses the frame
 * remembered in s_frame, before the real one is known; a filter owned by the window then waits for
 * the first exposure, stores the actual frame for later windows and refits only if this one sticks
 * out.
 */
#include "App/WindowPlacement.h"

#include "Platform/PlatformInfo.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWindow>

namespace {

// The frame of the last window the window manager framed; until one is seen, a title bar and
// thin borders as most window managers draw them.
QMargins s_frame{4, 32, 4, 4};

// Places its window once more when it is first exposed, framed by now, then goes.
class FramedPlacement final : public QObject {
public:
    explicit FramedPlacement(QWindow* window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Expose events also arrive when a window gets hidden, hence the isExposed() test. A null
        // frame leaves s_frame as it was.
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            if (const QMargins frame = m_window->frameMargins(); !frame.isNull()) {
                s_frame = frame;
                if (QScreen* screen = m_window->screen()) {
                    const QRect available = screen->availableGeometry();
                    if (!available.contains(m_window->frameGeometry()))
                        m_window->setGeometry(WindowPlacement::fit(m_window->size(), m_window->minimumSize(), frame, available));
                }
            }
            // Deferred because the filter is still running its own event handler.
            deleteLater();
        }
        return false;
    }

private:
    QWindow* m_window;
};

} // namespace

namespace WindowPlacement {

QRect fit(QSize size, QSize minimum, QMargins frame, QRect available)
{
    const int roomW = available.width() - frame.left() - frame.right();
    const int roomH = available.height() - frame.top() - frame.bottom();
    // The minimum is applied last, so it wins over the room: 800 wide with 4 + 4 of frame leaves
    // 792, yet a minimum of 900 stays 900, and the clamped offset puts x at left + 4.
    const QSize shown(std::max(std::min(size.width(), roomW), minimum.width()),
                      std::max(std::min(size.height(), roomH), minimum.height()));
    const int x = available.left() + frame.left() + std::max(0, (roomW - shown.width()) / 2);
    const int y = available.top() + frame.top() + std::max(0, (roomH - shown.height()) / 2);
    return QRect(QPoint(x, y), shown);
}

void placeInside(QWindow* window)
{
    QScreen* screen = window->screen();
    if (!screen)
        return;
    window->setGeometry(fit(window->size(), window->minimumSize(), s_frame, screen->availableGeometry()));
    new FramedPlacement(window);
}

void followCompositorSize(QWindow* window)
{
    // Equal minimum and maximum mean a fixed size, which is kept.
    if (PlatformInfo::compositorSizesWindows() && window->minimumSize() != window->maximumSize())
        window->setMinimumSize(QSize());
}

} // namespace WindowPlacement
