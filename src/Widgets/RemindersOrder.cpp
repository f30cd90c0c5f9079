// The one order of the reminders, their sections by due date and the reminder due now.
#include "Widgets/RemindersStore.h"

#include "Support/WallClock.h"

#include <QCollator>

namespace {

// Priority 0 means none and must sort after 9, the lowest, so it ranks as 10: priorities 0, 5, 1
// sort as 1, 5, 0.
int rank(int priority) { return priority == 0 ? 10 : priority; }

} // namespace

QList<RemindersStore::Section> RemindersStore::allSections()
{
    return {Section::overdue, Section::today, Section::upcoming, Section::later, Section::noDate};
}

QString RemindersStore::raw(Section section)
{
    // There is no default case, so a compiler that checks enum switches can point out a Section
    // added without a heading.
    switch (section) {
    case Section::overdue: return QStringLiteral("Overdue");
    case Section::today: return QStringLiteral("Today");
    case Section::upcoming: return QStringLiteral("Next 7 days");
    case Section::later: return QStringLiteral("Later");
    case Section::noDate: return QStringLiteral("No date");
    }
    return {};
}

// Dated reminders come first, soonest first, then by priority, then by title. Items equal in all
// of these give false both ways, as std::stable_sort requires.
bool RemindersStore::order(const Item& a, const Item& b)
{
    if (a.due.has_value() != b.due.has_value())
        return a.due.has_value();
    if (a.due && *a.due != *b.due)
        return *a.due < *b.due;
    if (rank(a.priority) != rank(b.priority))
        return rank(a.priority) < rank(b.priority);
    // Built once per thread, since loads sort on background threads and a sort makes many
    // comparisons.
    thread_local const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a.title, b.title) < 0;
}

RemindersStore::DayBounds::DayBounds(const QDateTime& at)
{
    const QDate day = at.toLocalTime().date();
    now = at.toMSecsSinceEpoch();
    // Days are counted on the calendar, not as 24 hours, because a day on which the clocks change
    // is shorter or longer.
    today = WallClock::dayStart(day).toMSecsSinceEpoch();
    tomorrow = WallClock::dayStart(day.addDays(1)).toMSecsSinceEpoch();
    // Today plus seven full days: if today is the 1st, upcoming covers the 2nd to the 8th and
    // later starts with the 9th.
    inEightDays = WallClock::dayStart(day.addDays(8)).toMSecsSinceEpoch();
}

RemindersStore::Section RemindersStore::section(const Item& item, const QDateTime& now)
{
    return section(item, DayBounds(now));
}

// A due date falls on a local day exactly when it lies between that day's first instant and the
// next day's, so comparing instants gives the sections that comparing local dates would.
RemindersStore::Section RemindersStore::section(const Item& item, const DayBounds& bounds)
{
    if (!item.due)
        return Section::noDate;
    const qint64 due = item.due->toMSecsSinceEpoch();
    // A timed reminder is overdue once its instant has passed, a date-only one when its day is
    // over. At 15:00, one due at 14:00 is overdue, while one due today without a time stays in
    // today.
    if (due < (item.hasTime ? bounds.now : bounds.today))
        return Section::overdue;
    if (due < bounds.tomorrow)
        return Section::today;
    if (due < bounds.inEightDays)
        return Section::upcoming;
    return Section::later;
}

int RemindersStore::overdueCount(const QDateTime& now) const
{
    const DayBounds bounds(now);
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [&](const Item& i) { return section(i, bounds) == Section::overdue; }));
}

std::optional<RemindersStore::Item> RemindersStore::dueNow(const QDateTime& now) const
{
    const Item* best = nullptr;
    for (const Item& i : m_items) {
        // Only timed reminders that came due less than 30 minutes ago qualify: 29 minutes passes,
        // exactly 30 doesn't.
        if (!i.hasTime || !i.due || *i.due > now || i.due->msecsTo(now) >= 1800 * 1000)
            continue;
        // The latest due wins; on a tie the one earlier in m_items stays.
        if (!best || *i.due > *best->due)
            best = &i;
    }
    return best ? std::optional(*best) : std::nullopt;
}
