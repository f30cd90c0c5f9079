#pragma once

#include "Platform/Calendar/Calendars.h"
#include "Widgets/RemindersStore.h"

// What one reading of the reminder files finds; made off the main thread.
struct RemindersLoad {
    QList<RemindersStore::Item> items; // incomplete, sorted by RemindersStore::order
    QHash<QString, QString> files; // item id → its .ics file
    QStringList todoLists; // ids of the collections that hold to-dos
    QList<RemindersStore::List> lists; // the collections that are reminder lists, by title
};

namespace RemindersLoading {

// The collections sorted by title (localised, case-insensitive; equal titles keep their order).
QList<Calendars::Collection> byTitle(QList<Calendars::Collection> collections);

// A collection is a reminder list when it holds to-dos, when its `supported-components` file
// declares them, or when it holds nothing yet and declares nothing; a folder of events alone is
// a calendar only.
RemindersLoad read(const QList<Calendars::Collection>& collections);

} // namespace RemindersLoading
