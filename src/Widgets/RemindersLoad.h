#pragma once

#include "Platform/Calendars.h"
#include "Widgets/RemindersStore.h"

// What one reading of the reminder files finds; made off the main thread.
struct RemindersLoad {
    QList<RemindersStore::Item> items; // incomplete, sorted by RemindersStore::order
    QHash<QString, QString> files; // item id → its .ics file
    QStringList todoLists; // ids of the collections that hold to-dos
};

namespace RemindersLoading {

// The collections sorted by title (localised, case-insensitive; equal titles keep their order).
QList<Calendars::Collection> byTitle(QList<Calendars::Collection> collections);

RemindersLoad read(const QList<Calendars::Collection>& collections);

} // namespace RemindersLoading
