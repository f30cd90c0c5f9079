#include "App/DesktopEntry.h"

#include "Support/AtomicFile.h"
#include "Support/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace DesktopEntry {

QString path()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)
        + QStringLiteral("/io.halvane.Halvane.desktop");
}

QByteArray text(const QString& exe)
{
    // Exec quoting of the desktop entry specification: the path in double quotes, with ", `, $
    // and \ escaped by a backslash.
    QString quoted = exe;
    for (const QChar c : { QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$') })
        quoted.replace(c, QStringLiteral("\\") + c);
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Halvane\n"
                          "Comment=The notch panel for agents, widgets and files\n"
                          "Exec=\"%1\" %u\n"
                          "Icon=io.halvane.Halvane\n"
                          "Terminal=false\n"
                          "NoDisplay=false\n"
                          "Categories=Utility;\n"
                          "MimeType=x-scheme-handler/halvane;\n")
        .arg(quoted)
        .toUtf8();
}

bool install(const QString& exe)
{
    if (exe.isEmpty())
        return false;
    const QByteArray wanted = text(exe);
    if (const auto current = AtomicFile::read(path()); current && *current == wanted)
        return true;
    QDir().mkpath(QFileInfo(path()).absolutePath());
    if (!AtomicFile::write(path(), wanted)) {
        Log::line(QStringLiteral("couldn't write the desktop entry ") + path());
        return false;
    }
    return true;
}

} // namespace DesktopEntry
