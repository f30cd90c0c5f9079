/*
 * Completes, reopens, snoozes and creates to-dos in iCalendar text. libical parses the text to
 * answer questions about it, while changes to an existing to-do are made as line swaps through
 * ICalLines: names to drop and lines to add. Complete, reopen and snooze all go through revised,
 * which adds the revision stamps, and then through applied, which turns an empty result into a
 * failure. The functions keep no state: each takes the text and returns new text.
 */
#include "Platform/ICalEdit.h"

#include "Platform/CalendarRecurrence.h"
#include "Platform/ICalLines.h"
#include "Platform/ICalTime.h"

#include <libical/ical.h>

#include <memory>

namespace ICalEdit {
namespace {

// Lets a unique_ptr free a whole libical tree. Components and properties found inside it are
// borrowed from the tree and mustn't be used after it is gone.
struct Freer {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// A due day without a time is written as a plain date, so it doesn't shift with the time zone. A
// due time is written in UTC and needs no zone definition in the file.
QByteArray dueLine(const Due& due)
{
    if (!due.hasTime)
        return "DUE;VALUE=DATE:" + ICalTime::dateText(due.date.date());
    return "DUE:" + ICalTime::utcText(due.date);
}

// Due times are kept to the minute; the alarm keeps the exact moment.
QDateTime toMinute(const QDateTime& at)
{
    // Seconds are cut off, not rounded: 14:05:42 becomes 14:05:00 local time.
    const QDateTime local = at.toLocalTime();
    return QDateTime(local.date(), QTime(local.time().hour(), local.time().minute()));
}

QList<QByteArray> alarmLines(const QDateTime& at)
{
    // The trigger is an absolute moment, not an offset from DUE, so cutting DUE to the minute
    // doesn't move the alarm.
    return {"BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:Reminder",
            "TRIGGER;VALUE=DATE-TIME:" + ICalTime::utcText(at), "END:VALARM"};
}

Result<QByteArray> applied(const QByteArray& ics, const QString& uid, const ICalLines::Swap& swap)
{
    const QByteArray out = ICalLines::apply(ics, uid, swap);
    if (out.isEmpty())
        return fail(QStringLiteral("The reminder is no longer in its file."));
    return out;
}

// Finds the to-do that stands for the whole series. Changed single occurrences share its UID but
// carry a RECURRENCE-ID, so they are passed over. The result points into the tree under `root`,
// and is null when nothing matches.
icalcomponent* findTodo(icalcomponent* root, const QString& uid)
{
    auto matches = [&](icalcomponent* c) {
        const char* u = icalcomponent_get_uid(c);
        return u && QString::fromUtf8(u) == uid
            && !icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
    };
    if (icalcomponent_isa(root) == ICAL_VTODO_COMPONENT)
        return matches(root) ? root : nullptr;
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VTODO_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VTODO_COMPONENT))
        if (matches(c))
            return c;
    // A file of several calendars parses as a root that holds each of them.
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
        if (icalcomponent* todo = findTodo(c, uid))
            return todo;
    return nullptr;
}

// Text that doesn't parse, a missing to-do or a missing SEQUENCE counts as 0, and so does a
// negative number, so the next revision is at least 1.
int sequenceOf(const QByteArray& ics, const QString& uid)
{
    const std::unique_ptr<icalcomponent, Freer> root(icalparser_parse_string(ics.constData()));
    icalcomponent* todo = root ? findTodo(root.get(), uid) : nullptr;
    icalproperty* p = todo ? icalcomponent_get_first_property(todo, ICAL_SEQUENCE_PROPERTY) : nullptr;
    return p ? std::max(0, icalproperty_get_sequence(p)) : 0;
}

// The swap, plus the stamps that mark it as a revision made at `now`.
Result<QByteArray> revised(const QByteArray& ics, const QString& uid, ICalLines::Swap swap, const QDateTime& now)
{
    const QByteArray stamp = ICalTime::utcText(now);
    // The old stamps go on the drop list so that the new ones replace them. With SEQUENCE:3 in the
    // file the added line reads SEQUENCE:4; with none it reads SEQUENCE:1.
    swap.drop.unite(QSet<QByteArray>{"DTSTAMP", "LAST-MODIFIED", "SEQUENCE"});
    swap.add = QList<QByteArray>{"DTSTAMP:" + stamp, "LAST-MODIFIED:" + stamp,
                                 "SEQUENCE:" + QByteArray::number(sequenceOf(ics, uid) + 1)}
        + swap.add;
    return applied(ics, uid, swap);
}

// Where the DUE of a recurring to-do goes once this occurrence is done.
std::optional<Due> nextDue(const QByteArray& ics, const QString& uid)
{
    const std::unique_ptr<icalcomponent, Freer> root(icalparser_parse_string(ics.constData()));
    ICalTime::boundZoneRules(root.get());
    icalcomponent* todo = root ? findTodo(root.get(), uid) : nullptr;
    if (!todo || !icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY))
        return std::nullopt;
    icalcomponent* calendar = icalcomponent_get_parent(todo);
    icalproperty* dueProp = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY);
    const QDateTime due = ICalTime::read(dueProp, calendar);
    if (!due.isValid())
        return std::nullopt;
    // The rule counts from DTSTART when there is one; DUE keeps its distance from it.
    icalproperty* base = icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY);
    const QDateTime start = ICalTime::read(base, calendar);
    // With DTSTART at 09:00 and DUE at 17:00 on the same day, the offset is 28800 seconds. The
    // search then starts from 09:00, and a next start on the 8th at 09:00 gives a DUE on the 8th
    // at 17:00. Without a readable DTSTART the offset is 0 and DUE itself is the base.
    const qint64 offset = start.isValid() ? start.secsTo(due) : 0;
    if (!start.isValid())
        base = dueProp;
    const auto next = CalendarRecurrence::nextStart(todo, calendar, base, due.addSecs(-offset));
    if (!next)
        return std::nullopt;
    // The new due date keeps the kind of the old one: a DUE without a time stays without a time.
    return Due{next->addSecs(offset), !ICalTime::isDate(dueProp)};
}

} // namespace

// A recurring to-do with another occurrence isn't marked as done: its DUE moves on and its STATUS
// is left alone. One with no rule, no readable DUE or no occurrence left gets the completed status
// instead. `movedTo` may be null; otherwise it is set in the first case and cleared in the second,
// which tells the caller what happened.
Result<QByteArray> complete(const QByteArray& ics, const QString& uid, const QDateTime& now,
                            std::optional<Due>* movedTo)
{
    if (const auto next = nextDue(ics, uid)) {
        if (movedTo)
            *movedTo = next;
        return revised(ics, uid, {"VTODO", {"DUE"}, false, {dueLine(*next)}}, now);
    }
    if (movedTo)
        movedTo->reset();
    return revised(ics, uid,
                   {"VTODO",
                    {"STATUS", "COMPLETED", "PERCENT-COMPLETE"},
                    false,
                    {"STATUS:COMPLETED", "COMPLETED:" + ICalTime::utcText(now), "PERCENT-COMPLETE:100"}},
                   now);
}

// With `due` given, the DUE line is replaced too, so a caller can put back a date that complete
// has moved on. Without it DUE stays as it is.
Result<QByteArray> reopen(const QByteArray& ics, const QString& uid, const std::optional<Due>& due,
                          const QDateTime& now)
{
    ICalLines::Swap swap{"VTODO", {"STATUS", "COMPLETED", "PERCENT-COMPLETE"}, false, {"STATUS:NEEDS-ACTION"}};
    if (due) {
        swap.drop.insert("DUE");
        swap.add << dueLine(*due);
    }
    return revised(ics, uid, swap, now);
}

// DUE gets the target cut to the minute and the alarm gets it whole: a target of 10:30:20 is due
// at 10:30:00 and has its alarm set for 10:30:20.
Result<QByteArray> snooze(const QByteArray& ics, const QString& uid, const QDateTime& target, const QDateTime& now)
{
    ICalLines::Swap swap{"VTODO", {"DUE"}, true, {dueLine({toMinute(target), true})}};
    swap.add << alarmLines(target);
    return revised(ics, uid, swap, now);
}

QByteArray newTodo(const QString& uid, const QString& title, const std::optional<Due>& due, const QDateTime& now)
{
    const QByteArray stamp = ICalTime::utcText(now);
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvane//Halvane//EN\r\nBEGIN:VTODO\r\n"
                      "UID:"
        + uid.toUtf8() + "\r\nDTSTAMP:" + stamp + "\r\nCREATED:" + stamp + "\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    // libical writes the title: it escapes and folds it as the format requires.
    const std::unique_ptr<icalcomponent, Freer> root(icalparser_parse_string(text.constData()));
    icalcomponent* todo = findTodo(root.get(), uid);
    icalcomponent_add_property(todo, icalproperty_new_summary(title.toUtf8().constData()));
    // The _r variant hands over a buffer that the caller owns, so it is copied into `text` and
    // then freed.
    char* withTitle = icalcomponent_as_ical_string_r(root.get());
    text = QByteArray(withTitle);
    free(withTitle);
    if (!due)
        return text;
    // The drop list is empty because the new to-do has no DUE yet. A due day without a time gets
    // no alarm, since it names no moment to ring at.
    ICalLines::Swap swap{"VTODO", {}, false, {dueLine(due->hasTime ? Due{toMinute(due->date), true} : *due)}};
    if (due->hasTime)
        swap.add << alarmLines(due->date);
    return ICalLines::apply(text, uid, swap);
}

} // namespace ICalEdit
