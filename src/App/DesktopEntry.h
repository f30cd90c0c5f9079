#pragma once

#include <QByteArray>
#include <QString>

// The application's desktop entry, io.halvane.Halvane.desktop in the user's applications folder:
// it names the app to the desktop and registers it as the handler of "halvane:" links, so a link
// opened anywhere starts Halvane with the link, and a running Halvane receives it (SingleInstance).
namespace DesktopEntry {

QString path();
// The entry for the executable at `exe`.
QByteArray text(const QString& exe);
// Writes the entry when it differs from what is there; false when it couldn't be written.
bool install(const QString& exe);

} // namespace DesktopEntry
