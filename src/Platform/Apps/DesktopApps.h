#pragma once

#include <QString>
#include <QStringList>

// Installed desktop applications, by desktop-file id ("code.desktop"): whether one is there,
// and opening files with one. Applications are launched from their desktop file's own Exec
// line with the files as arguments, so a file is never run itself.
namespace DesktopApps {

// True when a desktop file of this id is found in the applications folders.
bool isInstalled(const QString& desktopId);

// Opens the files with that application; false when it isn't installed or didn't start.
bool open(const QString& desktopId, const QStringList& paths);

// The desktop id of the user's default application for a MIME type ("text/plain"), or empty.
QString defaultFor(const QString& mimeType);

} // namespace DesktopApps
