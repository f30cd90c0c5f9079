#pragma once

#include <QByteArray>
#include <QString>

// The application's desktop entry, io.halvane.Halvane.desktop in the user's applications folder,
// and its icon in the user's hicolor theme: the entry names the app to the desktop and registers
// it as the handler of "halvane:" links, so a link opened anywhere starts Halvane with the link,
// and a running Halvane receives it (SingleInstance).
namespace DesktopEntry {

QString path();
QString iconPath();
// The entry for the executable at `exe`.
QByteArray text(const QString& exe);
// The program part of the Exec key for `exe`, escaped as a desktop entry's Exec value.
QString execProgram(const QString& exe);
// The entry installed with the executable at `exe` (in its prefix's share/applications), or an
// empty text when `exe` runs from a build tree.
QString installedEntry(const QString& exe);
// Writes the entry and the icon where they differ from what is there; false when one couldn't be
// written. An installed app (see installedEntry) writes nothing.
bool install(const QString& exe);

} // namespace DesktopEntry
