/*
 * Turns iCalendar text into plain lists: one entry per to-do, or one per event occurrence that
 * overlaps a time window. Both readers parse the text into a libical tree, collect the components
 * of their kind and copy what they need, so the results outlive the tree, which is freed on
 * return. Events take two passes: the first notes which occurrences are overridden, the second
 * expands each event around them.
 */
#include "Platform/Calendar/ICalRead.h"

#include "Platform/Calendar/CalendarRecurrence.h"
#include "Platform/Calendar/ICalTime.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace {

struct Freer {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, Freer>;

// The returned owner must outlive every icalcomponent and icalproperty pointer taken from the
// tree. It is null when libical gets no component from the text. The zone rules are bounded here,
// before any time is read.
Component parse(const QByteArray& ics)
{
    Component root(icalparser_parse_string(ics.constData()));
    ICalTime::boundZoneRules(root.get());
    return root;
}

// The components of one kind in a parsed file: the root itself, or its children.
QList<icalcomponent*> componentsOf(icalcomponent* root, icalcomponent_kind kind)
{
    QList<icalcomponent*> out;
    if (icalcomponent_isa(root) == kind) {
        out << root;
        return out;
    }
    for (icalcomponent* c = icalcomponent_get_first_component(root, kind); c;
         c = icalcomponent_get_next_component(root, kind))
        out << c;
    // Several calendars in one text parse as an XROOT holding each VCALENDAR, so the wanted
    // components lie one level deeper. The nested walks don't disturb each other, as libical keeps
    // a walk's position in the component being walked.
    if (out.isEmpty() && icalcomponent_isa(root) == ICAL_XROOT_COMPONENT)
        for (icalcomponent* cal = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); cal;
             cal = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            for (icalcomponent* c = icalcomponent_get_first_component(cal, kind); c;
                 c = icalcomponent_get_next_component(cal, kind))
                out << c;
    return out;
}

QString text(icalcomponent* c, icalproperty_kind kind)
{
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    if (!p)
        return {};
    icalvalue* v = icalproperty_get_value(p);
    const char* s = v ? icalvalue_as_ical_string(v) : nullptr;
    // `s` is the value as written, escapes included, in a buffer libical owns, so it is copied and
    // not freed. Text values are read unescaped instead: a summary written "Tea\, cake" gives
    // "Tea, cake".
    if (kind == ICAL_URL_PROPERTY || !v || icalvalue_isa(v) != ICAL_TEXT_VALUE)
        return s ? QString::fromUtf8(s).trimmed() : QString();
    return QString::fromUtf8(icalvalue_get_text(v));
}

bool hasProperty(icalcomponent* c, icalproperty_kind kind)
{
    return icalcomponent_get_first_property(c, kind) != nullptr;
}

bool cancelled(icalcomponent* c)
{
    return hasProperty(c, ICAL_STATUS_PROPERTY) && icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED;
}

// Null when the component is itself the root of the text or stands directly under an XROOT.
icalcomponent* calendarOf(icalcomponent* c)
{
    icalcomponent* parent = icalcomponent_get_parent(c);
    return parent && icalcomponent_isa(parent) == ICAL_VCALENDAR_COMPONENT ? parent : nullptr;
}

// An event's length: DTEND − DTSTART, else DURATION, else one day for an all-day event and
// nothing for a timed one. An all-day event's DTEND counts whole days of 86400 s: the days the
// clocks change last 23 or 25 hours, and a day of 25 would round up to two.
qint64 lengthSecs(icalcomponent* event, icalcomponent* calendar, const QDateTime& start, bool allDay)
{
    const QDateTime end = ICalTime::read(icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY), calendar);
    // An end before the start counts as zero. An all-day event from 1 March to 3 March gives 2 *
    // 86400 = 172800, as DTEND is the first day after it.
    if (end.isValid() && start.isValid())
        return std::max<qint64>(0, allDay ? 86400 * start.date().daysTo(end.date()) : start.secsTo(end));
    if (icalproperty* d = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY))
        return std::max(0, icaldurationtype_as_int(icalproperty_get_duration(d)));
    return allDay ? 86400 : 0;
}

CalendarOccurrence occurrenceOf(icalcomponent* event, const QDateTime& start, qint64 length, bool allDay)
{
    CalendarOccurrence o;
    o.uid = text(event, ICAL_UID_PROPERTY);
    o.summary = text(event, ICAL_SUMMARY_PROPERTY);
    o.location = text(event, ICAL_LOCATION_PROPERTY);
    o.description = text(event, ICAL_DESCRIPTION_PROPERTY);
    o.url = text(event, ICAL_URL_PROPERTY);
    o.allDay = allDay;
    // All-day events are floating local days, ending whole days later at local midnight; they
    // keep their days as ICalTime gives them.
    o.start = allDay ? start : start.toUTC();
    // Rounds up to whole days, with one as the least: 172800 s gives 2, 90000 s also gives 2, and
    // 0 s gives 1.
    o.end = allDay ? ICalTime::dayStart(start.date().addDays(qMax<qint64>(1, (length + 86399) / 86400)))
                   : o.start.addSecs(length);
    return o;
}

// Appends to `out`, and adds nothing for an event whose DTSTART is missing or unreadable. The
// length is worked out once from the first start; the callback uses `span` instead, since an RDATE
// period brings its own.
void expand(icalcomponent* event, const QDateTime& from, const QDateTime& to, const QSet<qint64>& overridden,
            QList<CalendarOccurrence>& out)
{
    icalcomponent* calendar = calendarOf(event);
    icalproperty* dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    const QDateTime first = ICalTime::read(dtstart, calendar);
    if (!first.isValid())
        return;
    const bool allDay = ICalTime::isDate(dtstart);
    const qint64 length = lengthSecs(event, calendar, first, allDay);
    CalendarRecurrence::forEachStart(event, calendar, from, to, length, overridden,
                                     [&](const QDateTime& s, qint64 span) { out << occurrenceOf(event, s, span, allDay); });
}

} // namespace

namespace ICalRead {

QList<CalendarTodo> todos(const QByteArray& ics, bool* ok)
{
    QList<CalendarTodo> out;
    const Component root = parse(ics);
    // Set before the early return, so a caller can tell unreadable text from a file without
    // to-dos.
    if (ok)
        *ok = root != nullptr;
    if (!root)
        return out;
    for (icalcomponent* c : componentsOf(root.get(), ICAL_VTODO_COMPONENT)) {
        // An override shares its series' UID; only the master is listed, which is also the one
        // ICalEdit changes.
        if (hasProperty(c, ICAL_RECURRENCEID_PROPERTY))
            continue;
        CalendarTodo t;
        t.uid = text(c, ICAL_UID_PROPERTY);
        t.summary = text(c, ICAL_SUMMARY_PROPERTY);
        t.description = text(c, ICAL_DESCRIPTION_PROPERTY);
        t.url = text(c, ICAL_URL_PROPERTY);
        icalproperty* due = icalcomponent_get_first_property(c, ICAL_DUE_PROPERTY);
        if (const QDateTime d = ICalTime::read(due, calendarOf(c)); d.isValid()) {
            t.dueHasTime = !ICalTime::isDate(due);
            // Instants compare fast in UTC, and callers show times in local time; a date keeps
            // its fixed offset, which compares as fast and keeps its day.
            t.due = t.dueHasTime ? d.toUTC() : d;
        }
        if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_PRIORITY_PROPERTY))
            t.priority = std::clamp(icalproperty_get_priority(p), 0, 9);
        const bool hasStatus = hasProperty(c, ICAL_STATUS_PROPERTY);
        const icalproperty_status status = hasStatus ? icalcomponent_get_status(c) : ICAL_STATUS_NONE;
        // A cancelled to-do counts as done. COMPLETED decides only when there is no STATUS, so
        // STATUS:NEEDS-ACTION keeps a to-do open even beside a COMPLETED line.
        t.completed = status == ICAL_STATUS_COMPLETED || status == ICAL_STATUS_CANCELLED
            || (!hasStatus && hasProperty(c, ICAL_COMPLETED_PROPERTY));
        // Only RRULE counts, matching ICalEdit::complete, which moves a to-do on only when it has
        // one.
        t.recurring = hasProperty(c, ICAL_RRULE_PROPERTY);
        out << t;
    }
    return out;
}

QList<CalendarOccurrence> events(const QByteArray& ics, const QDateTime& from, const QDateTime& to, bool* ok)
{
    QList<CalendarOccurrence> out;
    const Component root = parse(ics);
    if (ok)
        *ok = root != nullptr;
    if (!root)
        return out;
    const QList<icalcomponent*> all = componentsOf(root.get(), ICAL_VEVENT_COMPONENT);
    // Overrides of single occurrences replace the occurrence their RECURRENCE-ID names.
    QHash<QString, QSet<qint64>> overridden;
    // A pass of its own, because an override may stand before or after its master in the file.
    // Cancelled overrides are noted too: the master then skips that moment and the loop below
    // skips the override, so the occurrence disappears. Keying by UID keeps one series from hiding
    // another's starts.
    for (icalcomponent* e : all)
        if (icalproperty* rid = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY))
            if (const QDateTime t = ICalTime::read(rid, calendarOf(e)); t.isValid())
                overridden[text(e, ICAL_UID_PROPERTY)].insert(t.toMSecsSinceEpoch());
    for (icalcomponent* e : all) {
        if (cancelled(e))
            continue;
        const bool isOverride = hasProperty(e, ICAL_RECURRENCEID_PROPERTY);
        // An override gets an empty set, or it would hide itself: one that only renames the 09:00
        // occurrence still starts at the very moment its RECURRENCE-ID names. Results follow the
        // order of components in the file, not time across events.
        expand(e, from, to, isOverride ? QSet<qint64>() : overridden.value(text(e, ICAL_UID_PROPERTY)), out);
    }
    return out;
}

} // namespace ICalRead
