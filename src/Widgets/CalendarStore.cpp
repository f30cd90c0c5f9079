/*
 * Keeps the list of coming events up to date from the calendar files. start() grants access and
 * loads once, then a folder watcher and a timer trigger further loads. Each load runs the static
 * read() in the background and publishes its result through eventsChanged(), unless a newer load
 * has begun meanwhile.
 */
#include "Widgets/CalendarStore.h"

#include "Platform/Calendar/CalendarWatcher.h"
#include "Platform/Calendar/Calendars.h"
#include "Platform/Calendar/ICalRead.h"
#include "Widgets/CalendarFiles.h"
#include "Widgets/CalendarColor.h"
#include "Support/WallClock.h"
#include "Support/WorkPool.h"

#include <QUuid>

#include <algorithm>

CalendarStore::CalendarStore(QString root, QObject* parent)
    : QObject(parent)
    , m_root(std::move(root))
{
    // Five minutes, in milliseconds. Events end and the window moves on even when no file changes.
    // The timer runs only once start() has been called.
    m_timer.setInterval(300'000);
    connect(&m_timer, &QTimer::timeout, this, [this] { load(); });
}

CalendarStore::CalendarStore()
    : CalendarStore(Calendars::root())
{
}

CalendarStore::~CalendarStore() = default;

void CalendarStore::start()
{
    // Access comes first, because load() returns at once without it. A second start() replaces the
    // watcher and restarts the timer, so neither is doubled.
    requestAccess();
    m_watcher = std::make_unique<CalendarWatcher>(m_root);
    connect(m_watcher.get(), &CalendarWatcher::changed, this, [this] { load(); });
    m_timer.start();
}

void CalendarStore::requestAccess()
{
    // Only the first call signals the change, but each call loads again.
    if (!m_authorized) {
        m_authorized = true;
        emit authorizedChanged();
    }
    load();
}

void CalendarStore::load(const QDateTime& now)
{
    if (!m_authorized)
        return;
    // With loads 1 and 2 under way, the counter stands at 2, so the result of load 1 is dropped
    // whenever it arrives.
    const quint64 generation = ++m_generation;
    // The job gets its own copies of the root and the time and never touches the store's members,
    // which belong to the main thread.
    WorkPool::inBackground(
        this, [root = m_root, now] { return read(root, now); },
        [this, generation](const QList<Event>& events) {
            if (generation != m_generation) // an older load finishing late is dropped
                return;
            m_events = events;
            emit eventsChanged(); // every time: the times shown move on even when the list doesn't
        });
}

QList<CalendarStore::Event> CalendarStore::read(const QString& root, const QDateTime& now)
{
    // From an hour ago to 36 absolute hours after the start of today (so noon tomorrow, or an
    // hour either side of it on a daylight-saving day).
    const QDateTime from = now.addSecs(-3600);
    const QDateTime to = WallClock::dayStart(now.toLocalTime().date()).addSecs(36 * 3600);
    struct Found {
        CalendarOccurrence occurrence;
        QColor color;
    };
    const QList<Calendars::Collection> collections = Calendars::collections(root);
    const auto files = CalendarFiles::parseAll<QList<CalendarOccurrence>>(
        collections, [&](const QByteArray& bytes) -> std::optional<QList<CalendarOccurrence>> {
            // Returning nothing for a failed parse makes parseAll() log and skip that file; a file
            // with no occurrence in the window is a success with an empty list.
            bool ok = false;
            QList<CalendarOccurrence> occurrences = ICalRead::events(bytes, from, to, &ok);
            return ok ? std::optional(std::move(occurrences)) : std::nullopt;
        });
    QList<Found> found;
    // The window opens an hour before now, but whatever has ended is dropped here, including an
    // event that ends exactly now.
    for (const auto& file : files)
        for (const CalendarOccurrence& o : file.value)
            if (o.end > now)
                found << Found{o, calendarColor(collections[file.collection].color)};
    // Stable, so events with the same start keep their collection and file-name order from one
    // load to the next.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.occurrence.start < b.occurrence.start; });
    // Cut only after sorting, so that the earliest events are the ones kept.
    if (found.size() > maxEvents)
        found.resize(maxEvents);
    QList<Event> events;
    // An event without a UID gets a random id, a different one at each load.
    for (const auto& [o, color] : found) {
        // Occurrences of one recurring event share its UID; the start tells them apart.
        const QString id = o.uid.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                           : o.uid + u'/' + o.start.toUTC().toString(Qt::ISODate);
        events << Event{id, o.summary.isEmpty() ? QStringLiteral("Untitled") : o.summary,
                        o.start, o.end, o.allDay, color, joinURL(o.url, o.location, o.description)};
    }
    return events;
}
