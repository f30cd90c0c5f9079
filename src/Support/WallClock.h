#pragma once

#include <QDateTime>
#include <QTimeZone>

// Wall times (a date and what the clock on the wall reads) as instants, in a zone or in local
// time, the way iCalendar reads them. A wall time the clocks skip when they go forward is read
// with the offset from before the jump, so it lands as far past the jump as it was past the
// gap's start (02:30 on a day that jumps from 02:00 to 03:00 is 03:30); one the clocks show
// twice when they go back is the first of the two. Qt 6.4 gives an invalid QDateTime for the
// first and the second of the two for the other.
//
// Header-only: the reminder parser, a library of the same layer as Support, reads it too.
namespace WallClock {

// A wall time in milliseconds as if it were UTC's.
inline qint64 wallMs(const QDate& day, const QTime& time) { return QDateTime(day, time, Qt::UTC).toMSecsSinceEpoch(); }

// The instant (milliseconds since the epoch) of the wall time `wall` in a zone whose offset from
// UTC at an instant, in milliseconds, `offsetAt` gives: for zones Qt doesn't know. No zone
// changes its offset twice within a day, so the offsets a day either side are the ones a change
// at `wall` goes between.
template <class OffsetAt>
qint64 instant(qint64 wall, const OffsetAt& offsetAt)
{
    constexpr qint64 dayMs = 86'400'000;
    const qint64 before = offsetAt(wall - dayMs);
    const qint64 early = wall - before;
    if (offsetAt(early) == before)
        return early;
    const qint64 after = offsetAt(wall + dayMs);
    const qint64 late = wall - after;
    if (offsetAt(late) == after)
        return late;
    return early; // skipped: read with the offset before the jump
}

namespace detail {

template <class OffsetAt>
qint64 firstInstant(qint64 midnight, const OffsetAt& offsetAt)
{
    const qint64 start = instant(midnight, offsetAt);
    const qint64 offset = offsetAt(start);
    if (start + offset == midnight)
        return start;
    // Midnight is skipped, and `start` lies as far past the jump as midnight was past the gap's
    // start: the day starts at the jump itself, in (midnight − offset, start]. Offsets change on
    // whole seconds.
    qint64 lo = (midnight - offset) / 1000;
    qint64 hi = start / 1000;
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        (offsetAt(mid * 1000) == offset ? hi : lo) = mid;
    }
    return hi * 1000;
}

inline auto offsetIn(const QTimeZone& zone)
{
    return [&zone](qint64 ms) { return qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC))) * 1000; };
}

inline qint64 localOffset(qint64 ms) { return qint64(QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc()) * 1000; }

} // namespace detail

inline QDateTime at(const QDate& day, const QTime& time, const QTimeZone& zone)
{
    if (!day.isValid() || !time.isValid() || !zone.isValid())
        return {};
    return QDateTime::fromMSecsSinceEpoch(instant(wallMs(day, time), detail::offsetIn(zone)), zone);
}

// In local time.
inline QDateTime at(const QDate& day, const QTime& time)
{
    if (!day.isValid() || !time.isValid())
        return {};
    return QDateTime::fromMSecsSinceEpoch(instant(wallMs(day, time), detail::localOffset));
}

// The first instant of `day`: its midnight, the first of two, or where the clocks jump past
// midnight, the jump.
inline QDateTime dayStart(const QDate& day, const QTimeZone& zone)
{
    if (!day.isValid() || !zone.isValid())
        return {};
    return QDateTime::fromMSecsSinceEpoch(detail::firstInstant(wallMs(day, QTime(0, 0)), detail::offsetIn(zone)), zone);
}

// In local time.
inline QDateTime dayStart(const QDate& day)
{
    if (!day.isValid())
        return {};
    return QDateTime::fromMSecsSinceEpoch(detail::firstInstant(wallMs(day, QTime(0, 0)), detail::localOffset));
}

} // namespace WallClock
