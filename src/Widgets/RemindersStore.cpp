#include "Widgets/RemindersStore.h"

#include "Platform/Calendar/CalendarWatcher.h"
#include "Platform/Calendar/Calendars.h"
#include "Support/AtomicFile.h"
#include "Support/Fmt.h"
#include "Widgets/CalendarColor.h"
#include "Widgets/RemindersLoad.h"
#include "Support/WorkPool.h"

#include <QUuid>

RemindersStore::RemindersStore(QString root, QObject* parent)
    : QObject(parent)
    , m_root(std::move(root))
{
    m_undoTimer.setSingleShot(true);
    m_undoTimer.setInterval(5000);
    connect(&m_undoTimer, &QTimer::timeout, this, [this] { setJustCompleted(std::nullopt); });
}

RemindersStore::RemindersStore()
    : RemindersStore(Calendars::root())
{
}

RemindersStore::~RemindersStore() = default;

void RemindersStore::start()
{
    // Edits cut short (a kill, a power cut) leave their temporaries in the lists' folders:
    // only those of reminder files and list names go, whatever else shares the folders.
    for (const Calendars::Collection& c : Calendars::collections(m_root))
        AtomicFile::removeStaleTemporaries(c.path, [](const QString& name) {
            return name.endsWith(QLatin1String(".ics")) || name == QLatin1String("displayname");
        });
    requestAccess();
    m_watcher = std::make_unique<CalendarWatcher>(m_root);
    connect(m_watcher.get(), &CalendarWatcher::changed, this, &RemindersStore::load);
    // Time passing moves reminders between sections without any file changing.
    m_tick.start();
}

void RemindersStore::requestAccess()
{
    // Files on disk need no permission: access is always granted.
    if (!m_authorized) {
        m_authorized = true;
        emit authorizedChanged();
    }
    load();
}

void RemindersStore::load()
{
    if (!m_authorized)
        return;
    QList<Calendars::Collection> collections = Calendars::collections(m_root);
    const quint64 generation = ++m_generation;
    WorkPool::inBackground(
        this, [collections] { return RemindersLoading::read(collections); },
        [this, generation](const RemindersLoad& load) {
            if (generation != m_generation) // an older load finishing late is dropped
                return;
            m_published = generation;
            publish(load);
        });
}

void RemindersStore::publish(const RemindersLoad& result)
{
    m_files = result.files;
    m_todoLists = result.todoLists;
    // Which folders are lists takes reading them: the lists come with the items.
    if (result.lists != m_lists) {
        m_lists = result.lists;
        emit listsChanged();
    }
    if (result.items != m_items) {
        m_items = result.items;
        emit itemsChanged();
        emit changed();
    }
    emit loaded();
}

void RemindersStore::setJustCompleted(std::optional<Item> item)
{
    if (item == m_justCompleted)
        return;
    m_justCompleted = std::move(item);
    emit justCompletedChanged();
}

RemindersStore::Parsed RemindersStore::parse(const QString& text, const QDateTime& now)
{
    // The words name days of the user's calendar, whatever zone `now` was given in.
    return ReminderParser::parse(text, now.toLocalTime());
}

// The first list holding to-dos by title, else the first list, else a new "Reminders" list.
// A calendar of events alone is never chosen.
QString RemindersStore::defaultListPath()
{
    const QList<Calendars::Collection> collections = RemindersLoading::byTitle(Calendars::collections(m_root));
    // Before the first load has come back, the folders are read here.
    const RemindersLoad read = m_lists.isEmpty() ? RemindersLoading::read(collections) : RemindersLoad{};
    const QList<List>& lists = m_lists.isEmpty() ? read.lists : m_lists;
    const QStringList& todoLists = m_lists.isEmpty() ? read.todoLists : m_todoLists;
    const auto isList = [&](const Calendars::Collection& c) {
        return std::any_of(lists.begin(), lists.end(), [&](const List& l) { return l.id == c.id; });
    };
    for (const Calendars::Collection& c : collections)
        if (todoLists.contains(c.id))
            return c.path;
    for (const Calendars::Collection& c : collections)
        if (isList(c))
            return c.path;
    const auto made = Calendars::create(m_root, QStringLiteral("Reminders"), QStringLiteral("Reminders"));
    if (m_watcher)
        m_watcher->rewatch();
    return made ? made->path : QString();
}

RemindersStore::AddResult RemindersStore::add(const QString& text, const std::optional<QString>& listID,
                                              const QDateTime& now)
{
    if (!m_authorized)
        return {false, QStringLiteral("Allow Reminders access first.")};
    const Parsed parsed = parse(text, now);
    if (parsed.title.isEmpty())
        return {false, QStringLiteral("Type what to remember.")};

    QString folder;
    for (const Calendars::Collection& c : Calendars::collections(m_root))
        if (listID && c.id == *listID && std::any_of(m_lists.begin(), m_lists.end(), [&](const List& l) { return l.id == c.id; }))
            folder = c.path;
    if (folder.isEmpty())
        folder = defaultListPath();
    if (folder.isEmpty())
        return {false, QStringLiteral("Could not create the Reminders list.")};

    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    std::optional<ICalEdit::Due> due;
    if (parsed.date)
        due = ICalEdit::Due{*parsed.date, parsed.hasTime};
    const QByteArray bytes = ICalEdit::newTodo(uid, parsed.title, due, now);
    if (!AtomicFile::replace(folder + u'/' + Calendars::fileNameFor(uid), bytes, 0600))
        return {false, QStringLiteral("Could not save the reminder.")};
    load();

    if (!parsed.date)
        return {true, QStringLiteral("Added")};
    const QString when = parsed.hasTime ? Fmt::relative(*parsed.date, now)
                                        : Fmt::date(*parsed.date, Fmt::DateStyle::medium);
    return {true, QStringLiteral("Added · ") + when};
}
