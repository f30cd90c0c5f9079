#include "App/DesktopEntry.h"

#include "Platform/Apps/DesktopEntryExec.h"
#include "Support/AtomicFile.h"
#include "Support/AtomicFileRead.h"
#include "Support/Log.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace DesktopEntry {

namespace {

const QString kIconResource = QStringLiteral(":/app/io.halvane.Halvane.svg");
// The same template the build fills in for the installed entry.
const QString kEntryResource = QStringLiteral(":/app/io.halvane.Halvane.desktop.in");

bool writeIfDifferent(const QString& file, const QByteArray& wanted)
{
    // Read no further than what is wanted: a longer file differs.
    if (const auto current = AtomicFile::read(file, wanted.size()); current && *current == wanted)
        return true;
    Paths::makePrivateFolder(QFileInfo(file).absolutePath());
    if (!AtomicFile::write(file, wanted)) {
        Log::line(QStringLiteral("couldn't write ") + file);
        return false;
    }
    return true;
}

} // namespace

QString path()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)
        + QStringLiteral("/io.halvane.Halvane.desktop");
}

QString iconPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/icons/hicolor/scalable/apps/io.halvane.Halvane.svg");
}

QString execProgram(const QString& exe) { return DesktopEntryExec::quote(exe); }

QByteArray text(const QString& exe)
{
    QFile entry(kEntryResource);
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(entry.readAll())
        .replace(QStringLiteral("@HALVANE_DESKTOP_EXEC@"), execProgram(exe))
        .toUtf8();
}

QString installedEntry(const QString& exe)
{
    const QString entry = QFileInfo(exe).absolutePath() + QStringLiteral("/../share/applications/io.halvane.Halvane.desktop");
    return QFileInfo::exists(entry) ? QFileInfo(entry).canonicalFilePath() : QString();
}

bool install(const QString& exe)
{
    if (exe.isEmpty())
        return false;
    // An installed app has its entry and icon in the system's folders: a copy in the user's
    // folder would hide them, and outlive an uninstall.
    if (!installedEntry(exe).isEmpty())
        return true;
    QFile icon(kIconResource);
    const bool iconWritten = icon.open(QIODevice::ReadOnly) && writeIfDifferent(iconPath(), icon.readAll());
    return writeIfDifferent(path(), text(exe)) && iconWritten;
}

} // namespace DesktopEntry
