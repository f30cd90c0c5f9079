#pragma once

#include "Platform/Calendar/ICalRead.h"

#include <libical/ical.h>

#include <QSet>

#include <functional>
#include <optional>

// Expanding the recurrence of one event or to-do (RRULE and RDATE, less EXDATE) in the wall
// time of its start's zone, so a daily 09:00 meeting stays at 09:00 across a daylight-saving
// change.
namespace CalendarRecurrence {

// Calls `onStart` with the start and length of every occurrence of `component` whose span
// [start, start + length) overlaps [from, to), in order, skipping EXDATEs and the starts in
// `skip` (overridden occurrences, as msecs since the epoch). Occurrences last `lengthSecs`,
// but an RDATE period its own length. A component without RRULE or RDATE has one occurrence.
void forEachStart(icalcomponent* component, icalcomponent* calendar, const QDateTime& from,
                  const QDateTime& to, qint64 lengthSecs, const QSet<qint64>& skip,
                  const std::function<void(const QDateTime& start, qint64 lengthSecs)>& onStart);

// The first start of a recurring component strictly after `after`; nothing when the rule ends.
// `wall`, when given, receives it as the rule gives it: in the value form and zone of `base`.
std::optional<QDateTime> nextStart(icalcomponent* component, icalcomponent* calendar,
                                   icalproperty* base, const QDateTime& after, icaltimetype* wall = nullptr);

} // namespace CalendarRecurrence
