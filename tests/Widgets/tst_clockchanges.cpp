// Every zone's next two clock changes, taken from the system's tzdata, as the reminders, the
// Today tab and the reminder sentence meet them: wall times the clocks skip or show twice, and
// days whose midnight is skipped or shown twice. What each should be is worked out here from
// the change alone (its instant and the offsets either side), never from the code under test.
#include "TestHome.h"

#include "Platform/Calendar/Calendars.h"
#include "Platform/Calendar/ICalEdit.h"
#include "Platform/Calendar/ICalRead.h"
#include "Widgets/CalendarStore.h"
#include "Widgets/RemindersLoad.h"
#include "Widgets/RemindersStore.h"
#include "Widgets/TodayText.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTimeZone>

#include <ctime>

namespace {

using Section = RemindersStore::Section;

// One change of a zone's offset: at `at`, from `before` to `after` (all in milliseconds).
struct Change {
    QByteArray zone;
    qint64 at = 0;
    qint64 before = 0;
    qint64 after = 0;
};

constexpr qint64 minuteMs = 60'000;

// The instant the changes are counted from.
QDateTime reference() { return QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC); }

// The next two changes of every zone that has any after the reference.
QList<Change> nextChanges()
{
    QList<Change> out;
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        const QTimeZone zone(id);
        QDateTime from = reference();
        for (int k = 0; k < 2; ++k) {
            const QTimeZone::OffsetData next = zone.nextTransition(from);
            if (!next.atUtc.isValid())
                break;
            const qint64 at = next.atUtc.toMSecsSinceEpoch();
            const int before = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(at - 1, Qt::UTC));
            out << Change{id, at, qint64(before) * 1000, qint64(next.offsetFromUtc) * 1000};
            from = next.atUtc;
        }
    }
    return out;
}

// A wall time as milliseconds, read as if UTC's, and back.
qint64 wallOf(const QDate& day, const QTime& time = QTime(0, 0)) { return QDateTime(day, time, Qt::UTC).toMSecsSinceEpoch(); }
QDateTime asWall(qint64 wall) { return QDateTime::fromMSecsSinceEpoch(wall, Qt::UTC); }
QDateTime utc(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

// The instant of a wall time near the change as iCalendar reads it: shown before the change
// (the first of two), else after it, else skipped and so as far past the change as it was past
// the gap's start.
qint64 expectedInstant(const Change& c, qint64 wall)
{
    const qint64 early = wall - c.before;
    const qint64 late = wall - c.after;
    if (early < c.at)
        return early;
    if (late >= c.at)
        return late;
    return early;
}

// The first instant of a day near the change: its midnight (the first of two), else the change.
qint64 expectedDayStart(const Change& c, const QDate& day)
{
    const qint64 midnight = wallOf(day);
    if (midnight - c.before < c.at)
        return midnight - c.before;
    if (midnight - c.after >= c.at)
        return midnight - c.after;
    return c.at;
}

QString describe(const Change& c)
{
    return QStringLiteral("%1 (change at %2 UTC, %3 → %4 min)")
        .arg(QString::fromLatin1(c.zone), utc(c.at).toString("yyyy-MM-dd HH:mm"))
        .arg(c.before / minuteMs)
        .arg(c.after / minuteMs);
}

QString shown(const QDateTime& t) { return t.isValid() ? t.toUTC().toString("yyyy-MM-dd HH:mm:ss 'UTC'") : QStringLiteral("nothing"); }

QByteArray icsWall(qint64 wall) { return asWall(wall).toString("yyyyMMdd'T'HHmmss").toLatin1(); }
QByteArray icsUtc(qint64 ms) { return utc(ms).toString("yyyyMMdd'T'HHmmss'Z'").toLatin1(); }
QByteArray icsDate(const QDate& day) { return day.toString("yyyyMMdd").toLatin1(); }

QByteArray calendar(const QByteArray& components)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Planner 2.0//EN\r\n" + components + "END:VCALENDAR\r\n";
}

QByteArray component(const QByteArray& kind, const QByteArray& uid, const QByteArray& lines)
{
    return "BEGIN:" + kind + "\r\nUID:" + uid + "\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:" + uid + "\r\n" + lines + "END:" + kind + "\r\n";
}

// What a sweep misread: every line is printed on its own (one long message would be cut short),
// then how many changes and zones it was in.
struct Misread {
    QStringList lines;
    QSet<QByteArray> zones;
    QSet<QByteArray> changes;

    void add(const Change& c, const QString& line)
    {
        lines << line;
        zones.insert(c.zone);
        changes.insert(c.zone + ' ' + QByteArray::number(c.at));
    }

    QByteArray summary(int judged, const char* unit) const
    {
        for (const QString& line : lines)
            qWarning().noquote() << line;
        return QStringLiteral("%1 misread, at %2 changes in %3 zones (%4 %5 judged)")
            .arg(lines.size())
            .arg(changes.size())
            .arg(zones.size())
            .arg(judged)
            .arg(QLatin1String(unit))
            .toUtf8();
    }
};

// The process's local zone, as a process started there has it.
void useZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class TestClockChanges : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_list;
    QList<Change> m_changes;

    void put(const QString& name, const QByteArray& bytes)
    {
        QFile f(m_list + '/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    QHash<QString, RemindersStore::Item> reminders() const
    {
        QHash<QString, RemindersStore::Item> out;
        for (const RemindersStore::Item& item : RemindersLoading::read(Calendars::collections(m_root.path())).items)
            out.insert(item.id, item);
        return out;
    }

    QHash<QString, CalendarStore::Event> today(qint64 now) const
    {
        QHash<QString, CalendarStore::Event> out;
        for (const CalendarStore::Event& e : CalendarStore::read(m_root.path(), QDateTime::fromMSecsSinceEpoch(now)))
            out.insert(e.title, e);
        return out;
    }

private slots:
    void initTestCase()
    {
        m_list = m_root.filePath("home");
        QVERIFY(QDir().mkpath(m_list));
        m_changes = nextChanges();
        // Gaps, overlaps, and changes that skip and repeat midnight are all among them.
        auto any = [&](auto&& is) { return std::any_of(m_changes.begin(), m_changes.end(), is); };
        QVERIFY(m_changes.size() > 400);
        // Santiago's, whatever the zone data of the day says its next one is.
        const QTimeZone santiago("America/Santiago");
        const QDateTime santiagoNext = santiago.nextTransition(reference()).atUtc;
        QVERIFY(!santiagoNext.isValid() || any([&](const Change& c) { return c.zone == "America/Santiago" && utc(c.at) == santiagoNext; }));
        QVERIFY(any([](const Change& c) { return c.after > c.before && asWall(c.at + c.before).time() == QTime(0, 0); }));
        QVERIFY(any([](const Change& c) { return c.after < c.before && asWall(c.at + c.after).time() == QTime(23, 0); }));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void cleanupTestCase() { qunsetenv("TZ"); }

    // The middle of the wall times the clocks skip or show twice: a to-do due then, in the zone
    // by name or in floating local time, an event that starts then, and "tomorrow at" that time
    // typed the day before, all land where iCalendar says (02:30 on a day that jumps from 02:00
    // to 03:00 is 03:30; 02:30 on a day that goes back from 03:00 is the first 02:30), and the
    // typed one is written there when added.
    void wallTimesTheClocksSkipOrRepeat()
    {
        Misread wrong;
        int judged = 0;
        for (const Change& c : std::as_const(m_changes)) {
            if (c.before == c.after)
                continue;
            ++judged;
            useZone(c.zone);
            const qint64 wall = c.at + c.before + (c.after - c.before) / 2;
            const qint64 expected = expectedInstant(c, wall);
            const QByteArray text = icsWall(wall);
            put("todo.ics", calendar(component("VTODO", "named", "DUE;TZID=" + c.zone + ':' + text + "\r\n") + component("VTODO", "floating", "DUE:" + text + "\r\n")));
            put("event.ics", calendar(component("VEVENT", "meeting", "DTSTART;TZID=" + c.zone + ':' + text + "\r\nDURATION:PT30M\r\n")));
            const auto where = [&](const QString& what, const QDateTime& got) {
                if (!got.isValid() || got.toMSecsSinceEpoch() != expected)
                    wrong.add(c, QStringLiteral("%1: %2 %3 read as %4, not %5").arg(describe(c), what, asWall(wall).toString("yyyy-MM-dd HH:mm"), shown(got), shown(utc(expected))));
            };
            const auto items = reminders();
            where("a to-do due by its zone's name", items.value("named").due.value_or(QDateTime()));
            where("a to-do due in floating time", items.value("floating").due.value_or(QDateTime()));
            where("an event in Today", today(expected - 10 * minuteMs).value("meeting").start);
            if (wall % minuteMs == 0) {
                const QDate day = asWall(wall).date();
                const QString typed = "Call the bank tomorrow at " + asWall(wall).toString("HH:mm");
                const QDateTime now = utc(expectedDayStart(c, day) - 3600'000);
                const RemindersStore::Parsed parsed = RemindersStore::parse(typed, now);
                where('"' + typed + "\" typed the day before", parsed.date.value_or(QDateTime()));
                // Added, it is written to the minute as the file's DUE.
                const QByteArray added = ICalEdit::newTodo("typed", parsed.title, ICalEdit::Due{parsed.date.value_or(QDateTime()), true}, now);
                where('"' + typed + "\" as added", ICalRead::todos(added).value(0).due.value_or(QDateTime()));
            }
        }
        QVERIFY(judged > 200);
        QVERIFY2(wrong.lines.isEmpty(), wrong.summary(judged, "changes"));
    }

    // The day of the change, and any day whose midnight the change skips or repeats, starts at
    // its first instant: the second before, a to-do due that day (all day, or a minute after
    // its start) is in the next days and its all-day event is tomorrow's; from that instant on
    // both are today's and the day before's event has ended, until the next day's start; and
    // "tomorrow" typed the evening before names that day.
    void daysStartAtTheirFirstInstant()
    {
        Misread wrong;
        int judged = 0;
        for (const Change& c : std::as_const(m_changes)) {
            useZone(c.zone);
            QList<QDate> days{asWall(c.at + c.after).date()};
            for (QDate d = asWall(c.at + std::min(c.before, c.after)).date(); d <= asWall(c.at + std::max(c.before, c.after)).date(); d = d.addDays(1))
                if (const qint64 m = wallOf(d); m >= c.at + std::min(c.before, c.after) && m <= c.at + std::max(c.before, c.after) && !days.contains(d))
                    days << d;
            for (const QDate& day : std::as_const(days)) {
                ++judged;
                const qint64 start = expectedDayStart(c, day);
                const QString at = describe(c) + ' ' + day.toString(Qt::ISODate);
                put("todo.ics", calendar(component("VTODO", "all day", "DUE;VALUE=DATE:" + icsDate(day) + "\r\n") + component("VTODO", "first thing", "DUE:" + icsUtc(start + minuteMs) + "\r\n")));
                const auto allDayEvent = [](const QByteArray& uid, const QDate& d) {
                    return component("VEVENT", uid, "DTSTART;VALUE=DATE:" + icsDate(d) + "\r\nDTEND;VALUE=DATE:" + icsDate(d.addDays(1)) + "\r\n");
                };
                put("event.ics", calendar(allDayEvent("that day", day) + allDayEvent("day before", day.addDays(-1))));
                const auto items = reminders();
                const RemindersStore::Item allDay = items.value("all day");
                if (!allDay.due || allDay.due->toMSecsSinceEpoch() != start)
                    wrong.add(c, at + ": the all-day to-do is due at " + shown(allDay.due.value_or(QDateTime())) + ", not " + shown(utc(start)));
                for (const auto& [now, section] : {std::pair{start - 1000, Section::upcoming}, std::pair{start, Section::today}})
                    for (const QString& id : {QStringLiteral("all day"), QStringLiteral("first thing")})
                        if (const Section got = RemindersStore::section(items.value(id), utc(now)); got != section)
                            wrong.add(c, QStringLiteral("%1: at %2 the to-do \"%3\" is under %4, not %5").arg(at, shown(utc(now)), id, RemindersStore::raw(got), RemindersStore::raw(section)));
                const auto before = today(start - 1000);
                const auto after = today(start);
                if (!before.contains("that day") || !before.contains("day before"))
                    wrong.add(c, at + ": the second before, Today shows " + QStringList(before.keys()).join(", "));
                if (!after.contains("that day") || after.contains("day before"))
                    wrong.add(c, at + ": from the day's start, Today shows " + QStringList(after.keys()).join(", "));
                else if (after.value("that day").start.toMSecsSinceEpoch() != start || after.value("that day").start.date() != day)
                    wrong.add(c, at + ": the all-day event starts at " + shown(after.value("that day").start));
                if (const qint64 next = expectedDayStart(c, day.addDays(1)); today(next).contains("that day"))
                    wrong.add(c, at + ": the all-day event is still in Today at " + shown(utc(next)));
                const RemindersStore::Parsed typed = RemindersStore::parse("Pay rent tomorrow", utc(start - 4 * 3600'000));
                if (!typed.date || typed.date->date() != day)
                    wrong.add(c, at + ": \"Pay rent tomorrow\" typed that evening names " + (typed.date ? typed.date->date().toString(Qt::ISODate) : "no day"));
            }
        }
        QVERIFY(judged > 300);
        QVERIFY2(wrong.lines.isEmpty(), wrong.summary(judged, "days"));
    }

    // Files as another planner writes them, read by the stores: a to-do due in Berlin's gap
    // (by the zone's name, and by a zone the file defines) is tomorrow at 03:30 the day before;
    // in Santiago the evening before the clocks skip midnight, a to-do due the next morning is
    // tomorrow's, and on the day its all-day event is in Today. The days are past ones, whose changes
    // no later zone data moves.
    void filesOnTheDaysTheClocksChange()
    {
        const QString root = TestPaths::fixture("/clockchanges");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        auto load = [&] {
            auto store = std::make_unique<RemindersStore>(root);
            QSignalSpy loaded(store.get(), &RemindersStore::loaded);
            store->requestAccess();
            [&] { QVERIFY(loaded.wait(5000)); }();
            QHash<QString, RemindersStore::Item> out;
            for (const RemindersStore::Item& item : store->items())
                out.insert(item.title, item);
            return out;
        };
        auto label = [&](const RemindersStore::Item& item, const QDateTime& now) {
            return TodayText::dueText(*item.due, item.hasTime, now, QTimeZone::systemTimeZone(), english).replace(QChar(0x202F), u' ');
        };

        useZone("Europe/Berlin");
        QDateTime now(QDate(2023, 3, 25), QTime(18, 0));
        auto items = load();
        for (const QString& title : {QStringLiteral("Bake bread"), QStringLiteral("Water the plants")}) {
            const RemindersStore::Item item = items.value(title);
            QVERIFY2(item.due, qPrintable(title));
            QCOMPARE(item.due->toUTC(), QDateTime(QDate(2023, 3, 26), QTime(1, 30), Qt::UTC));
            QCOMPARE(RemindersStore::section(item, now), Section::upcoming);
            QCOMPARE(label(item, now), QStringLiteral("Tomorrow 3:30 AM"));
        }

        useZone("America/Santiago");
        // The day of 2023 whose midnight Santiago's clocks skipped, as the zone's rules have it.
        const QTimeZone santiago("America/Santiago");
        QDate skipped;
        for (const QTimeZone::OffsetData& change : santiago.transitions(QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC),
                                                                        QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)))
            if (change.offsetFromUtc > santiago.offsetFromUtc(change.atUtc.addSecs(-1))
                && change.atUtc.toTimeZone(santiago).time() == QTime(1, 0))
                skipped = change.atUtc.toTimeZone(santiago).date();
        QVERIFY(skipped.isValid());
        now = QDateTime(skipped.addDays(-1), QTime(21, 0));
        items = load();
        const RemindersStore::Item passport = items.value("Renew passport");
        QVERIFY(passport.due);
        QCOMPARE(RemindersStore::section(passport, now), Section::upcoming);
        QCOMPARE(label(passport, now), QStringLiteral("Tomorrow 9:00 AM"));
        const QList<CalendarStore::Event> events = CalendarStore::read(root, QDateTime(skipped, QTime(10, 0)));
        const auto holiday = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.title == "Family lunch"; });
        QVERIFY(holiday != events.end());
        QVERIFY(holiday->allDay);
        QCOMPARE(holiday->start.date(), skipped);
        QCOMPARE(TodayText::timeText(*holiday, QDateTime(skipped, QTime(10, 0)), QTimeZone::systemTimeZone(), english), QStringLiteral("All day"));
    }
};

HALVANE_TEST_MAIN(TestClockChanges)
#include "tst_clockchanges.moc"
