#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One to-do of an .ics file, as the reminders list needs it.
struct CalendarTodo {
    QString uid;
    QString summary;
    QString description;
    QString url;
    std::optional<QDateTime> due; // UTC; an all-day due is its day's start (ICalTime::dayStart)
    bool dueHasTime = false;
    int priority = 0; // 0 none, 1 highest … 9 lowest
    bool completed = false; // STATUS:COMPLETED or CANCELLED, or a COMPLETED date
    bool recurring = false;
};

// One occurrence of an event in a time window.
struct CalendarOccurrence {
    QString uid;
    QString summary;
    QString location;
    QString description;
    QString url;
    QDateTime start; // UTC; all-day ones as ICalTime::dayStart
    QDateTime end;
    bool allDay = false;
};

// Reading .ics text with libical. Unreadable text gives nothing (and `ok` false).
namespace ICalRead {

QList<CalendarTodo> todos(const QByteArray& ics, bool* ok = nullptr);

// The occurrences of the file's events that overlap [from, to): recurring events are expanded
// (RRULE, RDATE, EXDATE, RECURRENCE-ID overrides, time zones); cancelled ones are left out.
QList<CalendarOccurrence> events(const QByteArray& ics, const QDateTime& from, const QDateTime& to,
                                 bool* ok = nullptr);

} // namespace ICalRead
