#pragma once

#include "Widgets/CalendarStore.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// The time words of the Today and Reminders tabs. Each takes the moment it is seen at, the time
// zone and the locale, because QML bindings don't re-run as time passes: the views recompute
// them on each appearance and each store publish.
namespace TodayText {

// The due label of a reminder: "5:00 PM" or "Today" for today, "Tomorrow 5:00 PM",
// "Yesterday", else the weekday, day and month ("Mon, Mar 9 5:00 PM") in the locale's order.
QString dueText(const QDateTime& due, bool hasTime, const QDateTime& now,
                const QTimeZone& zone = QTimeZone::systemTimeZone(), const QLocale& locale = QLocale());

// The time line of an event: "10:00 AM – 10:30 AM · now", "… · in 25m", "Tomorrow …", "All day".
QString timeText(const CalendarStore::Event& event, const QDateTime& now,
                 const QTimeZone& zone = QTimeZone::systemTimeZone(), const QLocale& locale = QLocale());

// Running now: not all-day, started and not ended.
bool live(const CalendarStore::Event& event, const QDateTime& now);

} // namespace TodayText
