#include "App/DesktopEntry.h"

#include "Support/AtomicFile.h"
#include "Support/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace DesktopEntry {

namespace {

const QString kIconResource = QStringLiteral(":/app/io.halvane.Halvane.svg");

// Characters that make an Exec argument need quotes.
bool reserved(QChar c) { return QStringLiteral(" \t\n\"'\\><~|&;$*?#()`").contains(c); }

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

QString execProgram(const QString& exe)
{
    // Quotes only where an argument needs them: simple launchers (xdg-open outside a desktop
    // environment among them) split the Exec value at spaces and take quotes literally.
    QString argument = exe;
    if (std::any_of(exe.begin(), exe.end(), reserved)) {
        for (const QChar c : { QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$') })
            argument.replace(c, QStringLiteral("\\") + c);
        argument = QLatin1Char('"') + argument + QLatin1Char('"');
    }
    // The value is a string first, whose escapes are undone before the quoting is read; a
    // literal percent sign is doubled, as every % starts a field code.
    QString value;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else if (c == QLatin1Char('%'))
            value += QStringLiteral("%%");
        else
            value += c;
    }
    return value;
}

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
