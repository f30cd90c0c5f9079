#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The installed desktop applications: the .desktop files of the XDG applications folders
// ($XDG_DATA_HOME/applications first, then each of $XDG_DATA_DIRS). This is what "installed"
// means on this system. The index is read again when a folder changes; safe from any thread.
namespace DesktopEntries {

struct Entry {
    QString id; // desktop-file id, e.g. "org.gnome.Terminal" (without ".desktop")
    QString path; // the .desktop file
    QString name; // Name=
    QString icon; // Icon=: a theme name or an absolute path
    QString wmClass; // StartupWMClass=
    QStringList exec; // Exec= split into words (quoting undone, field codes kept)
    QString program; // the Exec program found on PATH, links resolved; empty when not found
    bool terminal = false;
    bool hidden = false; // Hidden= or NoDisplay=: not an application the user sees
};

QStringList applicationFolders();
QList<Entry> all();
std::optional<Entry> find(const QString& id);
// The visible application whose Exec program is `executable` (links resolved). Entries that
// run an interpreter (sh, env, python…) name no program of their own and never match.
std::optional<Entry> forExecutable(const QString& executable);
// The words of an Exec value as the file holds it: the string escapes undone, then Exec's quoting.
QStringList splitExec(const QString& exec);

} // namespace DesktopEntries
