/*
 * Turns the date and time values libical parses into Qt instants, and instants back into wall
 * times for recurrence rules. A property's value is checked for its kind, its TZID is resolved to
 * a zone, and the zone then converts the value. All-day values bypass the zone and become the
 * start of a local day. The pass over the parsed tree that drops overly frequent zone rules
 * changes that tree in place.
 */
#include "Platform/Calendar/ICalTime.h"

#include "Support/WallClock.h"

#include <QList>

namespace {

QDateTime wall(icaltimetype t, const QTimeZone& zone)
{
    const QDate d(t.year, t.month, t.day);
    if (t.is_date)
        return ICalTime::dayStart(d);
    return WallClock::at(d, QTime(t.hour, t.minute, t.second), zone);
}

// libical ends these lists with ICAL_RECURRENCE_ARRAY_MAX, so two used slots mean at least two
// values. BYHOUR=2 fills only the first and gives false; BYHOUR=2,14 gives true.
bool hasMany(const short* values)
{
    return values[0] != ICAL_RECURRENCE_ARRAY_MAX && values[1] != ICAL_RECURRENCE_ARRAY_MAX;
}

// More than one onset a day: a frequency finer than daily, or several hours, minutes or
// seconds of the day listed.
bool changesWithinADay(const icalrecurrencetype& rule)
{
    return rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE
        || rule.freq == ICAL_HOURLY_RECURRENCE || hasMany(rule.by_hour) || hasMany(rule.by_minute)
        || hasMany(rule.by_second);
}

void boundObservance(icalcomponent* observance)
{
    // The rules are gathered first and removed afterwards, because the component itself keeps the
    // position of the first/next walk and a removal inside the loop would disturb it.
    QList<icalproperty*> refused;
    for (icalproperty* p = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY))
        if (changesWithinADay(icalproperty_get_rrule(p)))
            refused << p;
    for (icalproperty* p : refused) {
        icalcomponent_remove_property(observance, p);
        // Removing only detaches the property from its component, so it has to be freed here as
        // well.
        icalproperty_free(p);
    }
}

} // namespace

ICalZone::ICalZone(icalproperty* property, icalcomponent* calendar)
{
    icalparameter* param = property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
    const char* tzid = param ? icalparameter_get_tzid(param) : nullptr;
    if (!tzid || !*tzid)
        return;
    // Qt's own zone data comes first, even where the file carries a VTIMEZONE under the same name.
    const QTimeZone iana{QByteArray(tzid)};
    if (iana.isValid()) {
        m_qt = iana;
        return;
    }
    // The pointer belongs to `calendar`, so this zone must not be used after the calendar is
    // freed. If nothing is found, both members stay empty and times read as local.
    if (calendar)
        m_ical = icalcomponent_get_timezone(calendar, tzid);
}

ICalZone ICalZone::utc()
{
    ICalZone zone;
    zone.m_qt = QTimeZone::utc();
    return zone;
}

QDateTime ICalZone::toDateTime(icaltimetype t) const
{
    if (icaltime_is_null_time(t))
        return {};
    if (t.is_date)
        return wall(t, {});
    // Tested before the property's zone, so a value marked UTC stays UTC even if a TZID was given.
    if (icaltime_is_utc(t))
        return wall(t, QTimeZone::utc());
    if (m_qt.isValid())
        return wall(t, m_qt);
    if (m_ical) {
        // Read as a zone Qt knows is read: a skipped time lands past the jump, a repeated one
        // is the first.
        icaltimezone* zone = m_ical;
        // Gives the zone's offset in milliseconds at a UTC moment. libical works in seconds, hence
        // the division and the factor: two hours ahead is 7200 s, returned as 7200000.
        const auto offsetAt = [zone](qint64 ms) {
            icaltimetype u = icaltime_from_timet_with_zone(time_t(ms / 1000), 0, icaltimezone_get_utc_timezone());
            int daylight = 0;
            return qint64(icaltimezone_get_utc_offset_of_utc_time(zone, &u, &daylight)) * 1000;
        };
        const qint64 wallMs = WallClock::wallMs(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
        return QDateTime::fromMSecsSinceEpoch(WallClock::instant(wallMs, offsetAt), QTimeZone::utc());
    }
    return WallClock::at(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

icaltimetype ICalZone::toWall(const QDateTime& instant, bool isDate) const
{
    // Only the date and time fields of `w` are used below. Local time is the default for a
    // floating value, which has neither kind of zone.
    QDateTime w = instant.toLocalTime();
    if (m_qt.isValid()) {
        w = instant.toTimeZone(m_qt);
    } else if (m_ical) {
        icaltimetype t = icaltime_from_timet_with_zone(time_t(instant.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
        icaltimezone_convert_time(&t, icaltimezone_get_utc_timezone(), m_ical);
        // UTC is only a carrier for the converted fields. Built as local time, a reading that
        // falls in this machine's own clock jump could be shifted.
        w = QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), QTimeZone::utc());
    }
    // The null time starts with all fields zero, so a date keeps a zero time of day. For a zone in
    // New York, 17:00 UTC on 13 March 2025 becomes 13:00 on that day.
    icaltimetype t = icaltime_null_time();
    t.year = w.date().year();
    t.month = w.date().month();
    t.day = w.date().day();
    t.is_date = isDate ? 1 : 0;
    if (!isDate) {
        t.hour = w.time().hour();
        t.minute = w.time().minute();
        t.second = w.time().second();
    }
    return t;
}

namespace ICalTime {

QDateTime read(icalproperty* property, icalcomponent* calendar)
{
    if (!property)
        return {};
    icalvalue* value = icalproperty_get_value(property);
    if (!value)
        return {};
    // Other kinds, such as a period or plain text, hold no single time and come back as an invalid
    // QDateTime.
    const icalvalue_kind kind = icalvalue_isa(value);
    if (kind != ICAL_DATETIME_VALUE && kind != ICAL_DATE_VALUE)
        return {};
    const icaltimetype t = icalvalue_get_datetime(value);
    if (!icaltime_is_valid_time(t))
        return {};
    return ICalZone(property, calendar).toDateTime(t);
}

bool isDate(icalproperty* property)
{
    icalvalue* value = property ? icalproperty_get_value(property) : nullptr;
    return value && icalvalue_get_datetime(value).is_date;
}

void boundZoneRules(icalcomponent* root)
{
    if (!root)
        return;
    // The recurrence rules of events and to-dos are left alone: only the direct children of a
    // VTIMEZONE are bounded, and other components are merely searched for one.
    if (icalcomponent_isa(root) == ICAL_VTIMEZONE_COMPONENT) {
        for (icalcomponent* o = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); o;
             o = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
            boundObservance(o);
        return;
    }
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
        boundZoneRules(c);
}

QDateTime dayStart(const QDate& day)
{
    const QDateTime local = WallClock::dayStart(day);
    // Converting to the offset already in force keeps the date and clock reading. In Berlin, 13
    // March 2025 is held as 00:00+01:00, which is 23:00 UTC on the 12th.
    return local.toOffsetFromUtc(local.offsetFromUtc());
}

QByteArray utcText(const QDateTime& instant)
{
    // The Z is literal text in the format, so the conversion to UTC has to come first for it to be
    // true.
    return instant.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QByteArray dateText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

} // namespace ICalTime
