/*
 * Expands a calendar component's repetition into concrete start times with libical's rule
 * iterator. forEachStart() gathers the starts from RDATE and from the rule or DTSTART, filters
 * them by window and exclusions, then sorts them and reports each once. nextStart() walks only the
 * rule, from a base property, to the first start past a moment. Both take their exclusions from
 * exdates() and cap the walk at maxSteps.
 */
#include "Platform/Calendar/CalendarRecurrence.h"

#include "Platform/Calendar/ICalTime.h"

#include <QSet>

#include <algorithm>

namespace CalendarRecurrence {
namespace {

constexpr int maxSteps = 20000; // a guard against rules that never reach the window

// Returns the excluded date-times as milliseconds since the epoch and puts excluded whole days
// into `days`. They stay apart because a whole day excludes only starts that are dates themselves,
// by calendar day.
QSet<qint64> exdates(icalcomponent* component, icalcomponent* calendar, QSet<QDate>* days)
{
    QSet<qint64> out;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
        const QDateTime t = ICalTime::read(p, calendar);
        if (!t.isValid())
            continue;
        if (ICalTime::isDate(p))
            days->insert(t.date());
        else
            out.insert(t.toMSecsSinceEpoch());
    }
    return out;
}

struct Start {
    QDateTime at;
    qint64 lengthSecs = 0;
    bool isDate = false;
};

// The starts RDATE adds: dates and date-times last as long as the component, a period as long
// as itself.
QList<Start> rdates(icalcomponent* component, icalcomponent* calendar, qint64 lengthSecs)
{
    QList<Start> out;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
        const ICalZone zone(p, calendar);
        // The value holds either a time or a period; a null time means that the period is the one
        // in use.
        if (!icaltime_is_null_time(value.time)) {
            if (icaltime_is_valid_time(value.time))
                out << Start{zone.toDateTime(value.time), lengthSecs, bool(value.time.is_date)};
            continue;
        }
        const icalperiodtype period = value.period;
        if (icaltime_is_null_time(period.start) || !icaltime_is_valid_time(period.start))
            continue;
        const QDateTime start = zone.toDateTime(period.start);
        // A period gives its end or a duration. An end before the start becomes length 0 below,
        // and an end that can't be converted falls back to the component's length.
        const QDateTime end = icaltime_is_null_time(period.end)
            ? start.addSecs(icaldurationtype_as_int(period.duration))
            : zone.toDateTime(period.end);
        out << Start{start, end.isValid() ? std::max<qint64>(0, start.secsTo(end)) : lengthSecs, false};
    }
    return out;
}

// Frees the iterator on every way out of a function. A copy would free it twice, so it stays a
// local that isn't copied.
struct Iteration {
    icalrecur_iterator* it = nullptr;
    ~Iteration()
    {
        if (it)
            icalrecur_iterator_free(it);
    }
};

} // namespace

// Calls onStart in ascending order for the starts whose span touches the window from `from` up to,
// but not including, `to`. `skip` holds starts to leave out, as milliseconds since the epoch.
// Without a DTSTART nothing is reported, not even RDATEs.
void forEachStart(icalcomponent* component, icalcomponent* calendar, const QDateTime& from,
                  const QDateTime& to, qint64 lengthSecs, const QSet<qint64>& skip,
                  const std::function<void(const QDateTime&, qint64)>& onStart)
{
    icalproperty* dtstart = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    const ICalZone zone(dtstart, calendar);
    const icaltimetype first = dtstart ? icalproperty_get_dtstart(dtstart) : icaltime_null_time();
    if (icaltime_is_null_time(first))
        return;
    QSet<QDate> exDays;
    const QSet<qint64> ex = exdates(component, calendar, &exDays);
    QList<Start> starts;
    // The set is the rule's starts (or DTSTART alone) and the RDATEs, less the EXDATEs and the
    // overridden ones; a start both give counts once.
    auto take = [&](const Start& s) {
        const QDateTime e = s.at.addSecs(s.lengthSecs);
        // With `from` at 10:30, a start at 10:00 lasting an hour overlaps; with `from` at 11:00 it
        // doesn't, since its end isn't later. A zero-length start exactly at `from` counts.
        const bool overlaps = s.at < to && (e > from || (s.lengthSecs == 0 && s.at >= from));
        const qint64 ms = s.at.toMSecsSinceEpoch();
        if (s.at.isValid() && overlaps && !skip.contains(ms) && !ex.contains(ms)
            && !(s.isDate && exDays.contains(s.at.date())))
            starts << s;
    };
    // These go in before the rule's starts. The stable sort keeps that order among equal times, so
    // when both give the same start the RDATE and its own length win.
    for (const Start& s : rdates(component, calendar, lengthSecs))
        take(s);
    icalproperty* rrule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    if (!rrule) {
        take({zone.toDateTime(first), lengthSecs, bool(first.is_date)});
    } else {
        const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
        // When libical refuses the rule the iterator is null and the loop is passed over, which
        // leaves the RDATEs.
        Iteration iter{icalrecur_iterator_new(rule, first)};
        // Without a COUNT the iteration may start near the window instead of at the first start.
        if (iter.it && rule.count == 0) {
            // Goes back by the event's length, so that one still running at `from` is met, plus
            // two days of margin. For a one-hour event that is 3600 + 172800 = 176400 seconds, or
            // 49 hours. With a COUNT the skip would lose the starts already counted.
            const QDateTime skipTo = from.addSecs(-lengthSecs - 2 * 86400);
            if (skipTo > zone.toDateTime(first))
                icalrecur_iterator_set_start(iter.it, zone.toWall(skipTo, first.is_date));
        }
        for (int step = 0; iter.it && step < maxSteps; ++step) {
            const icaltimetype next = icalrecur_iterator_next(iter.it);
            if (icaltime_is_null_time(next))
                break;
            const QDateTime s = zone.toDateTime(next);
            // The rule gives its starts in ascending order, so none after this one can fall in the
            // window.
            if (!s.isValid() || s >= to)
                break;
            take({s, lengthSecs, bool(next.is_date)});
        }
    }
    std::stable_sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.at < b.at; });
    QDateTime last;
    for (const Start& s : std::as_const(starts)) {
        // `last` begins invalid and take() lets only valid times in, so the first start is never
        // dropped.
        if (s.at == last)
            continue;
        last = s.at;
        onStart(s.at, s.lengthSecs);
    }
}

// Gives the rule's first start strictly later than `after`, counting from the value of `base`;
// RDATEs aren't considered. None comes back without a rule or base, when the rule ends, or after
// maxSteps steps. `wall` may be null and is written only when a start is found.
std::optional<QDateTime> nextStart(icalcomponent* component, icalcomponent* calendar,
                                   icalproperty* base, const QDateTime& after, icaltimetype* wall)
{
    icalproperty* rrule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    if (!rrule || !base)
        return std::nullopt;
    const ICalZone zone(base, calendar);
    const icaltimetype first = icalvalue_get_datetime(icalproperty_get_value(base));
    QSet<QDate> exDays;
    const QSet<qint64> ex = exdates(component, calendar, &exDays);
    Iteration iter{icalrecur_iterator_new(icalproperty_get_rrule(rrule), first)};
    if (!iter.it)
        return std::nullopt;
    for (int step = 0; step < maxSteps; ++step) {
        const icaltimetype next = icalrecur_iterator_next(iter.it);
        if (icaltime_is_null_time(next))
            return std::nullopt;
        const QDateTime s = zone.toDateTime(next);
        // A start that fails a test is stepped over rather than ending the walk, as a later one
        // may still fit.
        if (s.isValid() && s > after && !ex.contains(s.toMSecsSinceEpoch())
            && !(next.is_date && exDays.contains(s.date()))) {
            if (wall)
                *wall = next;
            return s;
        }
    }
    return std::nullopt;
}

} // namespace CalendarRecurrence
