#include "App/DesktopEntry.h"

#include "Platform/DesktopEntryExec.h"
#include "Support/AtomicFile.h"
#include "Support/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace DesktopEntry {

namespace {

const QString kIconResource = QStringLiteral(":/app/io.halvane.Halvane.svg");

bool writeIfDifferent(const QString& file, const QByteArray& wanted)
{
    if (const auto current = AtomicFile::read(file); current && *current == wanted)
        return true;
    QDir().mkpath(QFileInfo(file).absolutePath());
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
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Halvane\n"
                          "Comment=The notch panel for agents, widgets and files\n"
                          "Exec=%1 %u\n"
                          "Icon=io.halvane.Halvane\n"
                          "Terminal=false\n"
                          "NoDisplay=false\n"
                          "Categories=Utility;\n"
                          "MimeType=x-scheme-handler/halvane;\n")
        .arg(execProgram(exe))
        .toUtf8();
}

bool install(const QString& exe)
{
    if (exe.isEmpty())
        return false;
    QFile icon(kIconResource);
    const bool iconWritten = icon.open(QIODevice::ReadOnly) && writeIfDifferent(iconPath(), icon.readAll());
    return writeIfDifferent(path(), text(exe)) && iconWritten;
}

} // namespace DesktopEntry
