/*
 * Turns the to-do files of a set of collections into one sorted list of open reminders, and
 * decides which collections count as reminder lists. `read` sorts the collections by title, parses
 * their files, keeps the first open to-do of each uid and then tests each collection. Parsed files
 * name their collection by its index in the sorted list, so that list and `colors` must keep the
 * same order. Nothing is kept between calls.
 */
#include "Widgets/RemindersLoad.h"

#include "Platform/Calendar/ICalRead.h"
#include "Widgets/CalendarFiles.h"
#include "Widgets/CalendarColor.h"

#include <QCollator>
#include <QFile>

#include <algorithm>

namespace RemindersLoading {
namespace {

RemindersStore::Item itemOf(const CalendarTodo& t, const Calendars::Collection& c, const QColor& color)
{
    RemindersStore::Item item;
    item.id = t.uid;
    item.title = t.summary.isEmpty() ? QStringLiteral("Untitled") : t.summary;
    item.due = t.due;
    // A time flag without a due date is dropped, so hasTime implies due.
    item.hasTime = t.due && t.dueHasTime;
    item.list = c.title;
    item.listID = c.id;
    item.color = color;
    item.priority = t.priority;
    if (!t.description.isEmpty())
        item.notes = t.description;
    if (!t.url.isEmpty())
        item.url = QUrl(t.url);
    return item;
}

// What the collection's `supported-components` file declares: absent when there is no such file.
std::optional<bool> declaresTodos(const Calendars::Collection& c)
{
    QFile file(c.path + QStringLiteral("/supported-components"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the first 4096 bytes count, in any letter case. An empty file gives false, not nullopt:
    // it exists but declares no to-dos.
    return file.read(4096).toUpper().contains("VTODO");
}

} // namespace

QList<Calendars::Collection> byTitle(QList<Calendars::Collection> collections)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(collections.begin(), collections.end(), [&](const auto& a, const auto& b) {
        return collator.compare(a.title, b.title) < 0;
    });
    return collections;
}

RemindersLoad read(const QList<Calendars::Collection>& collections)
{
    const QList<Calendars::Collection> sorted = byTitle(collections);
    const auto files = CalendarFiles::parseAll<QList<CalendarTodo>>(
        sorted, [](const QByteArray& bytes) -> std::optional<QList<CalendarTodo>> {
            bool ok = false;
            QList<CalendarTodo> todos = ICalRead::todos(bytes, &ok);
            // A failed parse gives nullopt, because an empty list would look like a file without
            // to-dos.
            return ok ? std::optional(std::move(todos)) : std::nullopt;
        });
    RemindersLoad out;
    QList<QColor> colors;
    for (const Calendars::Collection& c : sorted)
        colors << calendarColor(c.color);
    for (const auto& file : files) {
        const Calendars::Collection& c = sorted[file.collection];
        // Tested before completed to-dos are filtered out, so a list whose reminders are all done
        // is still a list.
        if (!file.value.isEmpty() && !out.todoLists.contains(c.id))
            out.todoLists << c.id;
        for (const CalendarTodo& t : file.value) {
            // Completed copies are skipped before their uid is recorded, so they don't hide an
            // open to-do with the same uid in a later file.
            if (t.completed || t.uid.isEmpty() || out.files.contains(t.uid))
                continue;
            out.files.insert(t.uid, file.path);
            out.items << itemOf(t, c, colors[file.collection]);
        }
    }
    std::stable_sort(out.items.begin(), out.items.end(), &RemindersStore::order);
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const Calendars::Collection& c = sorted[i];
        const std::optional<bool> declared = declaresTodos(c);
        // A to-do found outweighs a declaration without VTODO. An empty folder whose declaration
        // lacks VTODO is no list, since itemFiles is asked only when the declaration is absent.
        const bool isList = out.todoLists.contains(c.id) || (declared ? *declared : Calendars::itemFiles(c).isEmpty());
        if (isList)
            out.lists << RemindersStore::List{c.id, c.title, colors[i]};
    }
    return out;
}

} // namespace RemindersLoading
