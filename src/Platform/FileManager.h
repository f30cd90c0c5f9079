#pragma once

#include <QString>
#include <QStringList>

// The desktop's file manager.
namespace FileManager {

// Shows the folder that holds `path` with `path` selected (org.freedesktop.FileManager1), or
// opens that folder where no file manager answers on the session bus.
void reveal(const QString& path);
// The same for several files at once; the folder opened is the first file's.
void reveal(const QStringList& paths);

} // namespace FileManager
