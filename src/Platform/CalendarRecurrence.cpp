/*
 * Walks the start times of a recurring component, either reporting those in a window or finding
 * the first one after a moment. libical steps through the rule in wall time, and each step is then
 * turned into an instant in the zone of the base property. A meeting at 9:00 therefore stays at
 * 9:00 when the clocks change. Exclusions are compared after that conversion, as instants or, for
 * all-day values, as days.
 */
#include "Platform/CalendarRecurrence.h"

#include "Platform/ICalTime.h"

#include <QSet>

namespace CalendarRecurrence {
namespace {

// Counts steps of the iterator, including those passed over, so a daily rule is followed for about
// 54 years from where its iteration starts.
constexpr int maxSteps = 20000; // a guard against rules that never reach the window

// Returns excluded date-times as milliseconds since the epoch and adds date-only exclusions to
// `days`. Comparing instants lets an exclusion written in UTC match a start given in another zone.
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

// Owns the iterator and frees it on every way out of a function. It must not be copied, or the
// iterator would be freed twice.
struct Iteration {
    icalrecur_iterator* it = nullptr;
    ~Iteration()
    {
        if (it)
            icalrecur_iterator_free(it);
    }
};

} // namespace

void forEachStart(icalcomponent* component, icalcomponent* calendar, const QDateTime& from,
                  const QDateTime& to, qint64 lengthSecs, const QSet<qint64>& skip,
                  const std::function<void(const QDateTime&)>& onStart)
{
    icalproperty* dtstart = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    const ICalZone zone(dtstart, calendar);
    const icaltimetype first = dtstart ? icalproperty_get_dtstart(dtstart) : icaltime_null_time();
    if (icaltime_is_null_time(first))
        return;
    // The window is half open. With `from` at 10:00, an event from 9:00 to 10:00 is out, since its
    // end isn't past `from`. An event of zero length at exactly 10:00 would fail that test too, so
    // it is let in by its start.
    auto overlaps = [&](const QDateTime& s) {
        const QDateTime e = s.addSecs(lengthSecs);
        return s < to && (e > from || (lengthSecs == 0 && s >= from));
    };
    icalproperty* rrule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    if (!rrule) {
        const QDateTime s = zone.toDateTime(first);
        if (s.isValid() && overlaps(s) && !skip.contains(s.toMSecsSinceEpoch()))
            onStart(s);
        return;
    }
    QSet<QDate> exDays;
    const QSet<qint64> ex = exdates(component, calendar, &exDays);
    const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
    Iteration iter{icalrecur_iterator_new(rule, first)};
    if (!iter.it)
        return;
    // Without a COUNT the iteration may start near the window instead of at the first start.
    if (rule.count == 0) {
        // Going back by the length catches an occurrence that began before the window and runs
        // into it, and two more days are slack. For a window from 10 March 00:00 and one hour,
        // iteration starts around 7 March 23:00. A rule with COUNT has to be stepped from its
        // first start, or the count would be off.
        const QDateTime skipTo = from.addSecs(-lengthSecs - 2 * 86400);
        if (skipTo > zone.toDateTime(first))
            icalrecur_iterator_set_start(iter.it, zone.toWall(skipTo, first.is_date));
    }
    for (int step = 0; step < maxSteps; ++step) {
        const icaltimetype next = icalrecur_iterator_next(iter.it);
        if (icaltime_is_null_time(next))
            break;
        const QDateTime s = zone.toDateTime(next);
        // Starts come in ascending order, so the first one at or past `to` ends the walk.
        if (!s.isValid() || s >= to)
            break;
        if (!overlaps(s) || skip.contains(s.toMSecsSinceEpoch()) || ex.contains(s.toMSecsSinceEpoch())
            || (next.is_date && exDays.contains(s.date())))
            continue;
        onStart(s);
    }
}

// Finds the first start strictly later than `after`, counting from `base`, which must hold a date
// or date-time. With a weekly rule, a base of Monday 3 March 9:00 and `after` equal to it, the
// result is 10 March 9:00. The walk begins at the base itself, without jumping ahead.
std::optional<QDateTime> nextStart(icalcomponent* component, icalcomponent* calendar,
                                   icalproperty* base, const QDateTime& after)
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
        if (s.isValid() && s > after && !ex.contains(s.toMSecsSinceEpoch())
            && !(next.is_date && exDays.contains(s.date())))
            return s;
    }
    // The step limit was reached before a fitting start, which callers see just like a rule that
    // has ended.
    return std::nullopt;
}

} // namespace CalendarRecurrence
