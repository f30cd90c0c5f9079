/*
 * Builds the short labels for reminders and events. dueText and timeText turn instants into dates
 * in the given zone and compare calendar days, not elapsed hours, so a label changes at that
 * zone's midnight. timeText relies on live for its running suffix.
 */
#include "Widgets/TodayText.h"

#include "Support/Fmt.h"
#include "Support/WallClock.h"

namespace TodayText {

QString dueText(const QDateTime& due, bool hasTime, const QDateTime& now, const QTimeZone& zone, const QLocale& locale)
{
    // An all-day date is a calendar day, not an instant: it doesn't move with the zone.
    const QDate day = hasTime ? due.toTimeZone(zone).date() : due.date();
    const QDate today = now.toTimeZone(zone).date();
    const QString time = hasTime ? Fmt::shortTime(due, locale, zone) : QString();
    const QString timePart = hasTime ? u' ' + time : QString();
    if (day == today)
        return hasTime ? time : QStringLiteral("Today");
    if (day == today.addDays(1))
        return QStringLiteral("Tomorrow") + timePart;
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday") + timePart;
    const QDateTime noon = WallClock::at(day, QTime(12, 0), zone); // the day itself, whatever the clock said
    // A timed date is formatted from its own instant. An all-day one goes in as noon in the same
    // zone, so formatting it there gives the same calendar day.
    return Fmt::skeleton(hasTime ? due : noon, QStringLiteral("EEEdMMM"), locale, zone) + timePart;
}

bool live(const CalendarStore::Event& event, const QDateTime& now)
{
    // The start counts and the end doesn't: an event from 10:00 to 10:30 is live at 10:00 but not
    // at 10:30.
    return !event.allDay && event.start <= now && event.end > now;
}

QString timeText(const CalendarStore::Event& event, const QDateTime& now, const QTimeZone& zone, const QLocale& locale)
{
    if (event.allDay)
        return QStringLiteral("All day");
    QString text = Fmt::shortTime(event.start, locale, zone) + QStringLiteral(" – ") + Fmt::shortTime(event.end, locale, zone);
    // An event that has already ended gets neither suffix.
    if (live(event, now))
        text += QStringLiteral(" · now");
    else if (event.start > now)
        text += QStringLiteral(" · in ") + Fmt::until(event.start, now);
    if (event.start.toTimeZone(zone).date() == now.toTimeZone(zone).date().addDays(1))
        text.prepend(QStringLiteral("Tomorrow "));
    return text;
}

} // namespace TodayText
