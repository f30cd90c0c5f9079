#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The one table from the application identifiers the agent monitor names (the hosts' own
// reverse-domain ids) to what identifies that application on this system: its desktop-file
// ids, the WM_CLASS values of its windows and the names of its executables. (The clipboard's
// front application is any desktop application, so it matches WM_CLASS to desktop files itself.)
namespace AppIds {

struct App {
    QString bundleId;
    QString name;
    QStringList desktopIds;
    QStringList wmClasses; // compared without case against both WM_CLASS strings
    QStringList executables; // file names of the program that owns the windows
    bool terminal = false; // a terminal emulator (a fallback target of the jump)
    bool editor = false; // a desktop host agents run in without a terminal
};

const QList<App>& all();
std::optional<App> forBundle(const QString& bundleId);
// The row whose WM_CLASS values hold `instance` or `className`.
std::optional<App> forWindowClass(const QString& instance, const QString& className);
std::optional<App> forExecutable(const QString& fileName);

} // namespace AppIds
