#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <libical/ical.h>

// How the times of an iCalendar property become instants: all-day values are floating local
// days (ICalTime::dayStart), UTC values are UTC, a TZID names an IANA zone (or a VTIMEZONE of
// the same file), and anything else is floating local time. A time the clocks skip is read past
// the jump, one they show twice as the first (WallClock).
class ICalZone final {
public:
    ICalZone() = default;
    // The zone of a date-time property (its TZID parameter), resolved against `calendar`.
    ICalZone(icalproperty* property, icalcomponent* calendar);
    static ICalZone utc();

    QDateTime toDateTime(icaltimetype t) const;
    // The wall time in this zone of an instant, as libical iterates recurrences in it.
    icaltimetype toWall(const QDateTime& instant, bool isDate) const;

private:
    QTimeZone m_qt;
    icaltimezone* m_ical = nullptr;
};

namespace ICalTime {

// The value of a date-time property as an instant; invalid when absent or unreadable.
QDateTime read(icalproperty* property, icalcomponent* calendar);

bool isDate(icalproperty* property);

// Drops the recurrence rules of the VTIMEZONE observances under `root` that change the offset
// more often than daily. libical expands a zone's rules from their first onset on, whole,
// before its first conversion: an hourly, minutely or secondly rule from 1601 never finishes.
// No real zone changes its offset more than a few times a year, so such a rule is refused and
// its observance keeps only its own onset. Call before reading any time of the file.
void boundZoneRules(icalcomponent* root);

// An all-day value: the first moment of `day` in local time (its midnight, or the jump where the
// clocks skip midnight), held at that moment's UTC offset.
// It orders among instants as the start of the local day, and its date() is `day` whatever zone
// reads it later; held in UTC, a day east of Greenwich would read as the day before.
QDateTime dayStart(const QDate& day);

QByteArray utcText(const QDateTime& instant); // 20250313T170000Z
QByteArray dateText(const QDate& day); // 20250313

} // namespace ICalTime
