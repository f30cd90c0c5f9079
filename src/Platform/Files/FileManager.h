#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The desktop's file manager.
namespace FileManager {

// Shows the folder that holds `path` with `path` selected (org.freedesktop.FileManager1), or
// opens that folder (xdg-open) where no file manager answers on the session bus. `unavailable`
// runs, later, when the folder can't be opened either.
void reveal(const QString& path, const std::function<void()>& unavailable = {});
// The same for several files at once; the folder opened is the first file's.
void reveal(const QStringList& paths, const std::function<void()>& unavailable = {});

// Takes every reveal in place of the desktop's file manager while set (a test's fake); none puts
// the desktop back.
void setRevealer(std::function<void(const QStringList& paths)> revealer);

} // namespace FileManager
