#include "Widgets/RemindersLoad.h"

#include "Platform/ICalRead.h"
#include "Support/AtomicFile.h"
#include "Support/Log.h"
#include "Widgets/CalendarColor.h"

#include <QCollator>
#include <QFileInfo>

#include <algorithm>

namespace RemindersLoading {
namespace {

RemindersStore::Item itemOf(const CalendarTodo& t, const Calendars::Collection& c, const QColor& color)
{
    RemindersStore::Item item;
    item.id = t.uid;
    item.title = t.summary.isEmpty() ? QStringLiteral("Untitled") : t.summary;
    item.due = t.due;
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
    RemindersLoad out;
    for (const Calendars::Collection& c : byTitle(collections)) {
        const QColor color = calendarColor(c.color);
        bool holdsTodos = false;
        for (const QString& path : Calendars::itemFiles(c)) {
            const auto bytes = AtomicFile::read(path);
            if (!bytes)
                continue; // removed since the folder was listed
            bool ok = false;
            const QList<CalendarTodo> todos = ICalRead::todos(*bytes, &ok);
            if (!ok) {
                Log::limited(QStringLiteral("calendar-read"),
                             QStringLiteral("skipped unreadable calendar file %1").arg(QFileInfo(path).fileName()));
                continue;
            }
            holdsTodos = holdsTodos || !todos.isEmpty();
            for (const CalendarTodo& t : todos) {
                if (t.completed || t.uid.isEmpty() || out.files.contains(t.uid))
                    continue;
                out.files.insert(t.uid, path);
                out.items << itemOf(t, c, color);
            }
        }
        if (holdsTodos)
            out.todoLists << c.id;
    }
    std::stable_sort(out.items.begin(), out.items.end(), &RemindersStore::order);
    return out;
}

} // namespace RemindersLoading
