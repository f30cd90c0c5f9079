/*
 * Turns the store's reminders into a flat list of header and reminder rows for QML, and passes the
 * tab's requests back to the store. A change of items, lists, filter or fixed clock ends in
 * refresh(), where build() lays out a complete new row list and apply() fits the published rows to
 * it. Rows hold bare pointers into the item list kept beside them, so the two must be replaced
 * together. Requests that name a reminder look its id up in the store again. Status messages run
 * apart from the rows: add() queues a clearing time and expireStatus() works through the queue.
 */
#include "Views/Reminders/RemindersViewModel.h"

#include "Support/Fmt.h"
#include "Support/ModelHelpers.h"
#include "Support/VisibleText.h"
#include "Widgets/TodayText.h"

#include <array>
#include <utility>

namespace {

// Maps case by case, so the numeric values of the two enums need not agree. The result also picks
// the group in build().
RemindersViewModel::Section sectionOf(RemindersStore::Section s)
{
    using S = RemindersStore::Section;
    switch (s) {
    case S::overdue: return RemindersViewModel::Section::Overdue;
    case S::today: return RemindersViewModel::Section::Today;
    case S::upcoming: return RemindersViewModel::Section::Upcoming;
    case S::later: return RemindersViewModel::Section::Later;
    case S::noDate: return RemindersViewModel::Section::NoDate;
    }
    return RemindersViewModel::Section::NoDate;
}

// A missing or invalid URL gives false, and so does any other scheme, such as file.
bool opensLink(const RemindersStore::Item& item)
{
    if (!item.url || !item.url->isValid())
        return false;
    const QString scheme = item.url->scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

} // namespace

// Tells whether two rows stand for the same entry, even if its content changed. A header is known
// by its section alone, so a new count updates it in place.
bool RemindersViewModel::Row::sameKey(const Row& other) const
{
    if (kind != other.kind)
        return false;
    if (kind == Kind::Header)
        return section == other.section;
    // Equal addresses settle it without a string comparison; after a load the addresses differ and
    // the id decides. Reminder rows must have an item, as both are dereferenced here.
    return item == other.item || item->id == other.item->id;
}

// Tells whether a kept row still shows the same content; apply() announces a change when it
// doesn't.
bool RemindersViewModel::Row::operator==(const Row& other) const
{
    if (kind != other.kind || section != other.section || count != other.count || placedOn != other.placedOn)
        return false;
    // While the store keeps its list, rows point at the very same items and no item is compared;
    // after a load the items are compared field by field.
    return item == other.item || (item && other.item && *item == *other.item);
}

RemindersViewModel::RemindersViewModel(QObject* parent)
    : QAbstractListModel(parent)
{
    m_statusTimer.setSingleShot(true);
    connect(&m_statusTimer, &QTimer::timeout, this, [this] { expireStatus(now()); });
}

void RemindersViewModel::setStore(RemindersStore* store)
{
    if (!ModelHelpers::relink(this, m_store, store))
        return;
    if (m_store) {
        // changed() covers item changes and the 30 s re-announce; lists may change alone.
        connect(m_store, &RemindersStore::changed, this, &RemindersViewModel::refresh);
        connect(m_store, &RemindersStore::listsChanged, this, &RemindersViewModel::refresh);
        connect(m_store, &RemindersStore::justCompletedChanged, this, &RemindersViewModel::completedChanged);
        // accessDetail has storeChanged as its notifier, so a change of access is relayed through
        // that signal.
        connect(m_store, &RemindersStore::authorizedChanged, this, &RemindersViewModel::storeChanged);
    }
    emit storeChanged();
    emit completedChanged();
    // Needed for a null store too: build() then returns no rows and apply() removes the old ones.
    refresh();
}

void RemindersViewModel::setListID(const QString& id)
{
    if (id == m_listID)
        return;
    // Set before the signal and the rebuild, since emptyDetail() and build() both read it.
    m_listID = id;
    emit listIDChanged();
    refresh();
}

void RemindersViewModel::toggleList(const QString& id) { setListID(id == m_listID ? QString() : id); }

// From here on now() returns this time until the next call. Queued status clearings are not worked
// off here; the owner calls expireStatus() for that.
void RemindersViewModel::setNow(const QDateTime& now)
{
    m_fixedNow = now;
    refresh();
}

QDateTime RemindersViewModel::now() const { return m_fixedNow.value_or(QDateTime::currentDateTime()); }

bool RemindersViewModel::showChips() const { return m_store && m_store->lists().size() >= 2; }

int RemindersViewModel::allCount() const { return m_store ? int(m_store->items().size()) : 0; }

QList<ReminderChip> RemindersViewModel::chips() const
{
    QList<ReminderChip> result;
    if (!m_store)
        return result;
    // Counts come from the whole store, not the filtered rows, so choosing one list leaves the
    // other chips' counts alone. A list without reminders gets 0.
    QHash<QString, int> counts;
    for (const RemindersStore::Item& item : m_store->items())
        ++counts[item.listID];
    for (const RemindersStore::List& list : m_store->lists())
        result << ReminderChip{list.id, list.title, list.color, counts.value(list.id), list.id == m_listID};
    return result;
}

QString RemindersViewModel::emptyDetail() const
{
    return QStringLiteral("Nothing open") + (m_listID.isEmpty() ? QString() : QStringLiteral(" in this list"))
        + QStringLiteral(". Add one above, e.g. “Call bank tomorrow 5pm”.");
}

QString RemindersViewModel::accessDetail() const
{
    if (m_store && m_store->denied())
        return QStringLiteral("Reminders access is off. Check that %1 can be read.")
            .arg(Fmt::tildeHome(m_store->root()));
    return QStringLiteral("Same reminders as your iCalendar lists: check them off and add new ones from here.");
}

bool RemindersViewModel::hasCompleted() const { return m_store && m_store->justCompleted().has_value(); }

QString RemindersViewModel::completedTitle() const { return hasCompleted() ? m_store->justCompleted()->title : QString(); }

QString RemindersViewModel::completedID() const { return hasCompleted() ? m_store->justCompleted()->id : QString(); }

QList<RemindersViewModel::Row> RemindersViewModel::build(const QList<RemindersStore::Item>& items) const
{
    QList<Row> rows;
    if (!m_store)
        return rows;
    // Read once, so that all reminders are placed against the same instant even if midnight passes
    // during the loop.
    const QDateTime at = now();
    const RemindersStore::DayBounds bounds(at);
    // The label itself is made when a row is shown; only the day it was placed on is kept, so a
    // new day still changes the row.
    const QDate placedOn = at.date();
    // One group per Section value, indexed by it: a new section needs a larger array. Within a
    // group the reminders keep the store's order.
    std::array<QList<Row>, 5> groups;
    for (const RemindersStore::Item& item : items) {
        if (!m_listID.isEmpty() && item.listID != m_listID)
            continue;
        const Section section = sectionOf(RemindersStore::section(item, bounds));
        groups[size_t(section)].append(Row{Kind::Reminder, section, 0, &item, item.due ? placedOn : QDate()});
    }
    // Each group that isn't empty takes one extra row for its header: groups of 2, 0 and 3
    // reminders need 3 + 0 + 4 = 7 rows.
    qsizetype total = 0;
    for (const QList<Row>& group : groups)
        total += group.isEmpty() ? 0 : group.size() + 1;
    rows.reserve(total);
    for (size_t s = 0; s < groups.size(); ++s) {
        if (groups[s].isEmpty())
            continue;
        rows.append(Row{Kind::Header, Section(s), int(groups[s].size()), nullptr, QDate()});
        rows.append(groups[s]);
    }
    return rows;
}

void RemindersViewModel::refresh()
{
    // A copy of the store's list shares its items; the rows point into it.
    QList<RemindersStore::Item> items = m_store ? m_store->items() : QList<RemindersStore::Item>();
    QList<Row> rows = build(items);
    // Moving the list hands over its buffer, so the row pointers stay valid, even if the store
    // later loads a new list or is destroyed.
    apply(std::move(rows), std::move(items));
    emit shownChanged();
}

// Rows publish as removals, insertions and changes, never as a reset: the middle that differs
// between the old and new lists is replaced, the common ends only change in place.
void RemindersViewModel::apply(QList<Row> next, QList<RemindersStore::Item> items)
{
    // The rows kept from before still point into the previous list until they are replaced below.
    const QList<RemindersStore::Item> previous = std::exchange(m_items, std::move(items));
    // For example, header, A, B becoming header, A, C, B gives head 2; B then matches from the
    // end, leaving oldEnd 2 and newEnd 3. Nothing is removed and one row is inserted at 2.
    qsizetype head = 0;
    while (head < m_rows.size() && head < next.size() && m_rows[head].sameKey(next[head]))
        ++head;
    qsizetype oldEnd = m_rows.size(), newEnd = next.size();
    while (oldEnd > head && newEnd > head && m_rows[oldEnd - 1].sameKey(next[newEnd - 1])) {
        --oldEnd;
        --newEnd;
    }
    if (oldEnd > head) {
        beginRemoveRows({}, int(head), int(oldEnd - 1));
        m_rows.remove(head, oldEnd - head);
        endRemoveRows();
    }
    if (newEnd > head) {
        beginInsertRows({}, int(head), int(newEnd - 1));
        m_rows.insert(head, newEnd - head, Row{});
        // The blank rows are filled before endInsertRows(), because views may read them as soon as
        // it signals.
        for (qsizetype i = head; i < newEnd; ++i)
            m_rows[i] = next[i];
        endInsertRows();
    }
    int shown = 0;
    // Both lists now have the same length and order, so rows pair up by index. In the example
    // above the header's count goes from 2 to 3, and row 0 is announced as changed.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const bool changed = !(m_rows[i] == next[i]);
        m_rows[i] = next[i]; // an equal row too, so that none points into the previous list
        if (changed)
            emit dataChanged(index(int(i)), index(int(i)));
        shown += next[i].kind == Kind::Reminder;
    }
    m_shown = shown;
}

int RemindersViewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant RemindersViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    // Stands in for the item on header rows, so the reminder roles read blank values instead of a
    // null pointer.
    static const RemindersStore::Item none;
    const RemindersStore::Item& item = row.item ? *row.item : none;
    switch (role) {
    case KindRole: return int(row.kind);
    case SectionRole: return int(row.section);
    // Relies on allSections() listing the sections in the order of this class's enum.
    case HeadingRole: return RemindersStore::raw(RemindersStore::allSections().value(int(row.section))).toUpper();
    case CountRole: return row.count;
    case ItemIDRole: return item.id;
    case TitleRole: return VisibleText::shown(item.title);
    case DueTextRole: return item.due ? TodayText::dueText(*item.due, item.hasTime, now()) : QString();
    case HasTimeRole: return item.hasTime;
    case ListTitleRole: return VisibleText::shown(item.list);
    case ColorRole: return item.color;
    // In iCalendar 1 is the highest priority and 0 means none is set, hence the lower bound.
    case HighPriorityRole: return item.priority >= 1 && item.priority <= 4;
    case NotesRole: return item.notes ? VisibleText::shown(QString(*item.notes).replace(u'\n', u' ')) : QString();
    case LinkRole: return opensLink(item);
    case ShowListRole: return m_listID.isEmpty();
    default: return {};
    }
}

QHash<int, QByteArray> RemindersViewModel::roleNames() const
{
    return {
        {KindRole, "kind"},
        {SectionRole, "section"},
        {HeadingRole, "heading"},
        {CountRole, "count"},
        {ItemIDRole, "itemID"},
        {TitleRole, "title"},
        {DueTextRole, "dueText"},
        {HasTimeRole, "hasTime"},
        {ListTitleRole, "listTitle"},
        {ColorRole, "listColor"},
        {HighPriorityRole, "highPriority"},
        {NotesRole, "notes"},
        {LinkRole, "link"},
        {ShowListRole, "showList"},
    };
}

// Returns a copy, so the item stays valid if the store changes its list while acting on it.
// Without a store nothing is found.
std::optional<RemindersStore::Item> RemindersViewModel::find(const QString& id) const
{
    if (m_store)
        for (const RemindersStore::Item& item : m_store->items())
            if (item.id == id)
                return item;
    return std::nullopt;
}

bool RemindersViewModel::add(const QString& draft)
{
    if (!m_store)
        return false;
    const QDateTime at = now();
    const RemindersStore::AddResult result = m_store->add(draft, m_listID.isEmpty() ? std::nullopt : std::optional(m_listID), at);
    // A refusal is kept as well, so its message shows just like a success.
    m_status = result;
    emit statusChanged();
    // Each Return schedules its own clearing, which clears whatever status shows by then.
    m_clearAt << at.addMSecs(statusMs);
    armStatusTimer();
    return result.ok;
}

// Adds at 0 and 1000 ms queue clearings for 2500 and 3500 ms. The first clears the second add's
// status, and the later one then finds none and emits nothing.
void RemindersViewModel::expireStatus(const QDateTime& at)
{
    bool due = false;
    while (!m_clearAt.isEmpty() && m_clearAt.first() <= at) {
        m_clearAt.removeFirst();
        due = true;
    }
    if (due && m_status) {
        m_status.reset();
        emit statusChanged();
    }
    // Arms for the next queued time, and again for the same one if the timer fired slightly early
    // and nothing was due.
    armStatusTimer();
}

void RemindersViewModel::armStatusTimer()
{
    if (m_clearAt.isEmpty() || m_fixedNow) { // a fixed clock is driven by its owner
        m_statusTimer.stop();
        return;
    }
    // A time already past gives 0, so the timer fires on the next pass of the event loop.
    m_statusTimer.start(int(qMax<qint64>(0, QDateTime::currentDateTime().msecsTo(m_clearAt.first()))));
}

bool RemindersViewModel::complete(const QString& id)
{
    const auto item = find(id);
    // A found item implies a store, so m_store needs no check of its own here.
    return item && m_store->complete(*item, now());
}

void RemindersViewModel::undo()
{
    if (m_store)
        m_store->undoComplete(now());
}

void RemindersViewModel::open(const QString& id)
{
    if (const auto item = find(id))
        m_store->open(*item);
}

QString RemindersViewModel::dateChip(const QString& draft) const
{
    if (draft.trimmed().isEmpty())
        return {};
    // Only parses the draft and stores nothing, so it can run while the user is still typing.
    const RemindersStore::Parsed parsed = RemindersStore::parse(draft, now());
    if (!parsed.date)
        return {};
    return Fmt::date(*parsed.date, Fmt::DateStyle::medium, parsed.hasTime ? Fmt::DateStyle::shortStyle : Fmt::DateStyle::none);
}
