#pragma once

// Waits a test makes on the event loop. A test waits for the state it needs, with a limit; these
// cover what a plain QTRY can't: the moment a timer of the code under test has fired, the work
// already queued having run, and the few checks that something does NOT happen.

#include "QuietSpan.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace Settle {

// The limit on a wait for something that should come at once (a queued call, a loopback answer).
inline constexpr int limitMs = 10000;

// QTimer::singleShot's own choice of type for an interval.
constexpr Qt::TimerType singleShotType(int ms) { return ms >= 2000 ? Qt::CoarseTimer : Qt::PreciseTimer; }

// What `read` gives at the moment a timer of `ms` started now fires: after every timer of the same
// length and type the code started before this call, before any it starts after. Qt fires timers
// that fall due together in the order they were started, so the probe reads exactly between the
// two, however late the machine wakes. `type` is that of the code's timer: a QTimer object's is
// coarse unless set otherwise. Wait for it with QTRY_VERIFY_WITH_TIMEOUT(probe->has_value()).
template <typename T>
std::shared_ptr<std::optional<T>> atTimer(int ms, std::function<T()> read, Qt::TimerType type)
{
    auto probe = std::make_shared<std::optional<T>>();
    QTimer::singleShot(ms, type, QCoreApplication::instance(), [probe, read = std::move(read)] { *probe = read(); });
    return probe;
}

// The same, against the code's QTimer::singleShot timers of `ms`.
template <typename T>
std::shared_ptr<std::optional<T>> atTimer(int ms, std::function<T()> read)
{
    return atTimer<T>(ms, std::move(read), singleShotType(ms));
}

// True once everything queued on this thread before the call (queued calls, posted events, timers
// already due) has run: a zero timer started now fires after them.
[[nodiscard]] inline bool drained(int limit = limitMs)
{
    auto done = std::make_shared<bool>(false);
    QTimer::singleShot(0, QCoreApplication::instance(), [done] { *done = true; });
    return QTest::qWaitFor([done] { return *done; }, limit);
}

// A span in which something must NOT happen, for the few checks where nothing the code does marks
// that the event in question was processed (a signal from another process that would be dropped,
// a reply that would be thrown away, a timer that must not fire). Every test that calls this first
// waits for whatever marker it has; the span only covers what no marker can show. Kept short: a
// fault that would let the event through shows on a fast machine in far less. Counted as the
// on-screen checks count theirs, so a loaded machine lengthens it.
inline void nothingFollows(int ms) { QuietSpan::hold(ms); }

// The pace of a hand's steps (a press, a move, a release) over another program's window: a
// region chooser that reads the pointer itself and tells this process nothing of it until it
// answers. Over a window of this process wait for the window to have each step (PointerSeen).
inline void anotherProgramsPace(int ms) { QTest::qWait(ms); }

} // namespace Settle
