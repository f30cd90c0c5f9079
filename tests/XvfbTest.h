#pragma once

#include "QmlWarnings.h"
#include "TestHome.h"
#include "Xvfb.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QtTest>

#include <cstdio>

// main() of a test that needs a real X server: a temporary HOME, a private Xvfb, the xcb platform,
// then the test class run inside an application object of the given type. Statements after the
// test class run once the application object exists. A test whose windows load QML calls
// QmlWarnings::failTest() in initTestCase() and init(), so any QML warning fails it.
#define HALVANE_XVFB_TEST_MAIN(AppClass, TestClass, ...) \
    HALVANE_TEST_ENTRY                                   \
    {                                                    \
        TestHome::setUp();                               \
        Xvfb xvfb;                                       \
        if (!xvfb.start()) {                             \
            fprintf(stderr, "couldn't start Xvfb\n");    \
            return 1;                                    \
        }                                                \
        qputenv("QT_QPA_PLATFORM", "xcb");               \
        AppClass app(argc, argv);                        \
        __VA_ARGS__;                                     \
        TestClass test;                                  \
        return QTest::qExec(&test, argc, argv);          \
    }

// Where this process's windows last found the pointer (a move, a press, a release): a check that
// moves the X server's pointer over one of them waits until it has taken the move, before a press
// or the next step of a drag.
class PointerSeen final : public QObject {
public:
    PointerSeen() { QCoreApplication::instance()->installEventFilter(this); }

    // Waits until a window of this process has found the pointer at `device` (in the X server's
    // pixels), at most `timeoutMs`. Whether it has.
    bool at(QPoint device, int timeoutMs = 5000)
    {
        const QPoint logical = (QPointF(device) / QGuiApplication::primaryScreen()->devicePixelRatio()).toPoint();
        return QTest::qWaitFor([&] { return m_at == logical; }, timeoutMs);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Enter:
            if (watched->isWindowType())
                m_at = static_cast<QSinglePointEvent*>(event)->globalPosition().toPoint();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPoint m_at{-1, -1};
};

// Whose window a drag goes over: one of this process's, which says when it has taken each step,
// or another program's (a region chooser), which can't.
enum class DragOver { ownWindow,
                      anotherProgram };

// A press at `from`, a few steps of the pointer and a release at `to`, as a hand drags: over one of
// this process's windows each step taken by the window before the next, over another program's
// paced as a hand moves.
inline bool dragPointer(QPoint from, QPoint to, DragOver over = DragOver::ownWindow)
{
    PointerSeen seen;
    const auto taken = [&](QPoint at) {
        if (over == DragOver::ownWindow)
            return seen.at(at);
        QTest::qWait(30); // another program's window: nothing here to tell when it has the move
        return true;
    };
    if (!movePointerTo(from.x(), from.y()) || !taken(from) || !xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        if (!movePointerTo(at.x(), at.y()) || !taken(at))
            return false;
    }
    // A region chooser reads where the pointer is on its own clock, and takes the release where
    // it last looked: the hand comes to rest at the end before letting go, as a hand does. After
    // the steps' 30 ms alone, a chooser slowed by a loaded machine ended a step short.
    if (over == DragOver::anotherProgram)
        QTest::qWait(300);
    return xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}
