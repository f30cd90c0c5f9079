#pragma once

// The one wait a check may give to prove that something does NOT happen. A check first waits for
// a marker that the app has handled what came before (a later event taken, a count moved, a
// window shown); a span stays only where nothing the app does can show that what must not come
// has had its chance (a timer of its own that mustn't run, a second window, a late paste in
// another program), and each caller says why.
//
// The span is counted in runs of a timer on this thread's event loop, not read off the clock: a
// loaded machine that turns the loop late lengthens it, so a timer of the code under test at the
// same pace, or an event it posts, has had as many chances as on an idle one. Every event posted
// before the span ends is handled before it returns.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace QuietSpan {

// The pace a span is counted at where the code under test has none of its own to match.
inline constexpr int kTickMs = 25;
// The span of a check that something which would follow at once does not: long enough for the
// app's queued work and a round trip to the X server or the compositor.
inline constexpr int kShortMs = 300;

// Holds the event loop for `runs` runs of a timer of `intervalMs`.
inline void ticks(int intervalMs, int runs)
{
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(intervalMs);
    int ran = 0;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (++ran >= runs)
            loop.quit();
    });
    timer.start();
    loop.exec();
    timer.stop();
    // What was posted meanwhile is handled, the last of it too.
    bool drained = false;
    QMetaObject::invokeMethod(
        &loop, [&] { drained = true; }, Qt::QueuedConnection);
    while (!drained)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Objects let go meanwhile (a window closed) are gone, as after any wait of Qt Test's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Holds the event loop for about `ms` on an idle machine (longer on a loaded one).
inline void hold(int ms = kShortMs) { ticks(kTickMs, std::max(1, ms / kTickMs)); }

} // namespace QuietSpan
