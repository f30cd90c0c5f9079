// Loading 5,000 reminders and 2,000 events from iCalendar folders (goal: under 200 ms each),
// through the same reading the stores do off the main thread.
#include "Platform/Calendar/Calendars.h"
#include "Platform/Calendar/ICalEdit.h"
#include "Support/AtomicFile.h"
#include "Widgets/CalendarStore.h"
#include "Widgets/RemindersLoad.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Fills five lists with 1,000 reminder files each. The list number is part of the uid, so uids
// stay distinct across lists.
void makeReminders(const QString& root, const QDateTime& now)
{
    for (int list = 0; list < 5; ++list) {
        const auto c = Calendars::create(root, QStringLiteral("list%1").arg(list), QStringLiteral("List %1").arg(list));
        for (int i = 0; i < 1000; ++i) {
            const QString uid = QStringLiteral("todo-%1-%2").arg(list).arg(i);
            std::optional<ICalEdit::Due> due;
            // Every third reminder, from i = 0 on, has no due date. The others lie on both sides
            // of now: i = 1 falls 499 hours before it, i = 998 falls 498 hours after.
            if (i % 3)
                due = ICalEdit::Due{now.addSecs(3600 * (i - 500)), i % 2 == 0};
            AtomicFile::write(c->path + u'/' + Calendars::fileNameFor(uid),
                              ICalEdit::newTodo(uid, QStringLiteral("Reminder %1").arg(i), due, now));
        }
    }
}

void makeEvents(const QString& root, const QDateTime& now)
{
    const auto c = Calendars::create(root, QStringLiteral("events"), QStringLiteral("Events"));
    // The Z in the format is literal text, so the time has to be converted first; otherwise a
    // local time would be labelled as UTC.
    const auto utc = [](const QDateTime& t) { return t.toUTC().toString("yyyyMMdd'T'HHmmss'Z'").toLatin1(); };
    for (int i = 0; i < 2000; ++i) {
        // Starts run from 100 hours before now to 99 hours after, and the 2,000 files go through
        // that range ten times.
        const QDateTime start = now.addSecs(3600 * (i % 200 - 100));
        // One in ten repeats daily since a year ago, as standing meetings do.
        const QByteArray rule = i % 10 == 0 ? "RRULE:FREQ=DAILY\r\n" : "";
        const QDateTime first = i % 10 == 0 ? start.addDays(-365) : start;
        AtomicFile::write(c->path + QStringLiteral("/event-%1.ics").arg(i),
                          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:event-" + QByteArray::number(i)
                              + "\r\nSUMMARY:Meeting\r\nDTSTART:" + utc(first) + "\r\nDTEND:" + utc(first.addSecs(1800))
                              + "\r\n" + rule + "LOCATION:https://zoom.us/j/" + QByteArray::number(i)
                              + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir reminders, events;
    // The same moment places the events and is passed to their read, so the time spent writing
    // files can't shift one against the other.
    const QDateTime now = QDateTime::currentDateTime();
    makeReminders(reminders.path(), now);
    makeEvents(events.path(), now);

    QElapsedTimer t;
    // The files are already written and stay out of the figure; finding the collections is part of
    // it.
    t.start();
    const RemindersLoad load = RemindersLoading::read(Calendars::collections(reminders.path()));
    std::printf("reminders: %d loaded and sorted in %lld ms (goal: under 200 ms)\n", int(load.items.size()),
                t.elapsed());
    // Starting again resets the clock, so the events' figure leaves out the reminders.
    t.start();
    const auto shown = CalendarStore::read(events.path(), now);
    std::printf("events: 2000 files read, %d shown, in %lld ms (goal: under 200 ms)\n", int(shown.size()),
                t.elapsed());
    return 0;
}
