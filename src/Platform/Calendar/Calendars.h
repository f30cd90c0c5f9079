#pragma once

#include "Support/Failure.h"

#include <QList>
#include <QString>

// The user's reminder lists and calendars as iCalendar collections on disk: one folder per
// collection under the root, one .ics file per item, with optional `displayname` and `color`
// files (the layout that CalDAV sync tools share). Access is always granted.
namespace Calendars {

// HALVANE_CALENDARS, else ~/.halvane/calendars (read on every call).
QString root();

struct Collection {
    QString id; // the folder name
    QString title; // the `displayname` file, else the folder name
    QString color; // the `color` file ("#RRGGBB" or "#RRGGBBAA"), empty when absent
    QString path;
    bool operator==(const Collection&) const = default;
};

// Every collection folder under `root`, in folder-name order; hidden folders are skipped.
QList<Collection> collections(const QString& root);

// The .ics files of a collection, by file name.
QStringList itemFiles(const Collection& collection);

// A file name for an item with this UID that is always a plain name inside its folder: the UID
// itself when it is made of safe characters, else a hash of it.
QString fileNameFor(const QString& uid);

// Creates the collection folder `id` (0700) with its `displayname`.
Result<Collection> create(const QString& root, const QString& id, const QString& title);

} // namespace Calendars
