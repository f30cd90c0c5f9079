#include "Platform/Calendar/ICalEdit.h"

#include "Platform/Calendar/CalendarRecurrence.h"
#include "Platform/Calendar/ICalLines.h"
#include "Platform/Calendar/ICalTime.h"

#include <libical/ical.h>

#include <memory>

namespace ICalEdit {
namespace {

struct ComponentFreer {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

QByteArray dueLine(const Due& due)
{
    if (!due.hasTime)
        return "DUE;VALUE=DATE:" + ICalTime::dateText(due.date.date());
    return "DUE:" + ICalTime::utcText(due.date);
}

// Due times are kept to the minute; the alarm keeps the exact moment. The moment goes back by
// its own seconds: rebuilt from its wall time, a minute of an hour the clocks show twice would
// become the second of the two.
QDateTime toMinute(const QDateTime& at)
{
    const QDateTime local = at.toLocalTime();
    return local.addMSecs(-qint64(local.time().second()) * 1000 - local.time().msec());
}

QList<QByteArray> alarmLines(const QDateTime& at)
{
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

int sequenceOf(const QByteArray& ics, const QString& uid)
{
    const std::unique_ptr<icalcomponent, ComponentFreer> root(icalparser_parse_string(ics.constData()));
    icalcomponent* todo = root ? findTodo(root.get(), uid) : nullptr;
    icalproperty* p = todo ? icalcomponent_get_first_property(todo, ICAL_SEQUENCE_PROPERTY) : nullptr;
    return p ? std::max(0, icalproperty_get_sequence(p)) : 0;
}

// The swap, plus the stamps that mark it as a revision made at `now`.
Result<QByteArray> revised(const QByteArray& ics, const QString& uid, ICalLines::Swap swap, const QDateTime& now)
{
    const QByteArray stamp = ICalTime::utcText(now);
    swap.drop.unite(QSet<QByteArray>{"DTSTAMP", "LAST-MODIFIED", "SEQUENCE"});
    swap.add = QList<QByteArray>{"DTSTAMP:" + stamp, "LAST-MODIFIED:" + stamp,
                                 "SEQUENCE:" + QByteArray::number(sequenceOf(ics, uid) + 1)}
        + swap.add;
    return applied(ics, uid, swap);
}

// How far a recurring to-do's times move: whole days and seconds of wall time, so that a
// 09:00 to-do stays at 09:00 in its own zone across a daylight-saving change.
struct Step {
    int days = 0;
    int secs = 0;
};

QDateTime naive(const icaltimetype& t)
{
    return QDateTime(QDate(t.year, t.month, t.day), t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, t.second), QTimeZone::utc());
}

Step stepBetween(const icaltimetype& from, const icaltimetype& to)
{
    const qint64 secs = naive(from).secsTo(naive(to));
    return {int(secs / 86400), int(secs % 86400)};
}

icaltimetype timeOf(icalproperty* p) { return icalvalue_get_datetime(icalproperty_get_value(p)); }

// The property with its value moved by `step`, written as it stood: a floating time stays
// floating, a TZID keeps its zone, UTC stays UTC and a date stays a date.
QByteArray movedLine(icalproperty* p, const Step& step)
{
    icaltimetype t = timeOf(p);
    icaltime_adjust(&t, step.days, 0, 0, t.is_date ? 0 : step.secs);
    icalproperty* moved = icalproperty_new_clone(p);
    icalproperty_set_value(moved, t.is_date ? icalvalue_new_date(t) : icalvalue_new_datetime(t));
    char* text = icalproperty_as_ical_string_r(moved);
    icalproperty_free(moved);
    QByteArray line(text);
    free(text);
    // One logical line: ICalLines folds nothing and takes the file's own line ending.
    return line.replace("\r\n ", "").replace("\r\n\t", "").replace("\r\n", "").replace("\n", "");
}

struct Move {
    Due due; // where DUE lands, as an instant
    ICalLines::Swap swap; // DUE, and DTSTART when there is one, moved by the same step
};

// DUE and DTSTART (when there is one) moved by `step`.
std::optional<Move> moveTo(icalcomponent* todo, icalcomponent* calendar, const Step& step)
{
    icalproperty* dueProp = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY);
    if (!dueProp)
        return std::nullopt;
    Move move{{}, {"VTODO", {"DUE"}, false, {movedLine(dueProp, step)}}};
    icaltimetype due = timeOf(dueProp);
    icaltime_adjust(&due, step.days, 0, 0, due.is_date ? 0 : step.secs);
    move.due = Due{ICalZone(dueProp, calendar).toDateTime(due), !due.is_date};
    if (icalproperty* start = icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY)) {
        move.swap.drop.insert("DTSTART");
        move.swap.add.prepend(movedLine(start, step));
    }
    return move;
}

using Root = std::unique_ptr<icalcomponent, ComponentFreer>;

Root parsed(const QByteArray& ics)
{
    Root root(icalparser_parse_string(ics.constData()));
    ICalTime::boundZoneRules(root.get());
    return root;
}

// Where a recurring to-do goes once this occurrence is done: the rule's next start after the
// current one (DTSTART's, else DUE's), with DUE keeping its distance from it.
std::optional<Move> nextMove(const QByteArray& ics, const QString& uid)
{
    const Root root = parsed(ics);
    icalcomponent* todo = root ? findTodo(root.get(), uid) : nullptr;
    if (!todo || !icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY))
        return std::nullopt;
    icalcomponent* calendar = icalcomponent_get_parent(todo);
    icalproperty* dueProp = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY);
    if (!ICalTime::read(dueProp, calendar).isValid())
        return std::nullopt;
    icalproperty* base = icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY);
    if (!ICalTime::read(base, calendar).isValid())
        base = dueProp;
    icaltimetype next = icaltime_null_time();
    if (!CalendarRecurrence::nextStart(todo, calendar, base, ICalTime::read(base, calendar), &next))
        return std::nullopt;
    return moveTo(todo, calendar, stepBetween(timeOf(base), next));
}

// The move that puts DUE back at `due`, DTSTART with it.
std::optional<Move> moveBack(const QByteArray& ics, const QString& uid, const Due& due)
{
    const Root root = parsed(ics);
    icalcomponent* todo = root ? findTodo(root.get(), uid) : nullptr;
    icalproperty* dueProp = todo ? icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY) : nullptr;
    if (!dueProp)
        return std::nullopt;
    icalcomponent* calendar = icalcomponent_get_parent(todo);
    const icaltimetype now = timeOf(dueProp);
    icaltimetype target;
    if (now.is_date) // back to the day it was, whatever the offset its instant was read at
        target = icaltime_from_string(ICalTime::dateText(due.date.date()).constData());
    else
        target = icaltime_is_utc(now) ? ICalZone::utc().toWall(due.date, false)
                                      : ICalZone(dueProp, calendar).toWall(due.date, false);
    return moveTo(todo, calendar, stepBetween(now, target));
}

} // namespace

Result<QByteArray> complete(const QByteArray& ics, const QString& uid, const QDateTime& now,
                            std::optional<Due>* movedTo)
{
    if (const auto next = nextMove(ics, uid)) {
        if (movedTo)
            *movedTo = next->due;
        return revised(ics, uid, next->swap, now);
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

Result<QByteArray> reopen(const QByteArray& ics, const QString& uid, const std::optional<Due>& due,
                          const QDateTime& now)
{
    ICalLines::Swap swap{"VTODO", {"STATUS", "COMPLETED", "PERCENT-COMPLETE"}, false, {"STATUS:NEEDS-ACTION"}};
    if (due) {
        if (const auto back = moveBack(ics, uid, *due)) {
            swap.drop.unite(back->swap.drop);
            swap.add << back->swap.add;
        }
    }
    return revised(ics, uid, swap, now);
}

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
    const std::unique_ptr<icalcomponent, ComponentFreer> root(icalparser_parse_string(text.constData()));
    icalcomponent* todo = findTodo(root.get(), uid);
    icalcomponent_add_property(todo, icalproperty_new_summary(title.toUtf8().constData()));
    char* withTitle = icalcomponent_as_ical_string_r(root.get());
    text = QByteArray(withTitle);
    free(withTitle);
    if (!due)
        return text;
    ICalLines::Swap swap{"VTODO", {}, false, {dueLine(due->hasTime ? Due{toMinute(due->date), true} : *due)}};
    if (due->hasTime)
        swap.add << alarmLines(due->date);
    return ICalLines::apply(text, uid, swap);
}

} // namespace ICalEdit
