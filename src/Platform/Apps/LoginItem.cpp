/*
 * Reads, writes and removes the autostart file that starts the application at login. The state
 * lives in the file alone: status() reads it anew on each call, and registerItem() replaces it
 * with the output of text(). What text() writes must therefore keep passing the checks of
 * status(), with DesktopEntryExec quoting the program on the way out and unquoting it on the way
 * in.
 */
#include "Platform/Apps/LoginItem.h"

#include "Platform/Apps/DesktopEntryExec.h"
#include "Support/AtomicFile.h"
#include "Support/AtomicFileRead.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

namespace {

// The keys of the [Desktop Entry] group, or none when the bytes aren't a desktop entry.
std::optional<QHash<QString, QString>> mainGroup(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    // Invalid UTF-8 decodes to replacement characters, which don't encode back to the same bytes,
    // so such a file is refused.
    if (text.toUtf8() != bytes)
        return std::nullopt;
    QHash<QString, QString> keys;
    bool seenGroup = false;
    bool inMain = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return std::nullopt;
            // The main group comes first.
            inMain = !seenGroup && line == QStringLiteral("[Desktop Entry]");
            // Another group ahead of the main one makes the whole file invalid, as does a key
            // before any group.
            if (!seenGroup && !inMain)
                return std::nullopt;
            seenGroup = true;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!seenGroup || equals <= 0)
            return std::nullopt;
        // Lines of later groups are still checked for form, but their keys are dropped. A key
        // given twice keeps its last value.
        if (inMain)
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    if (!seenGroup)
        return std::nullopt;
    return keys;
}

// A path that doesn't exist has no canonical form; it is only cleaned, so that two missing paths
// can still be compared.
QString resolved(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// Describes the current errno, so it has to be called before anything else can change that.
QString reason() { return QString::fromLocal8Bit(std::strerror(errno)); }

QString shown(const QString& path)
{
    const QString home = QDir::homePath();
    // The slash keeps a sibling of the home folder from matching: with home /home/u, /home/u/x is
    // shown as ~/x, while /home/user/x stays whole.
    return path.startsWith(home + QLatin1Char('/')) ? QStringLiteral("~") + path.mid(home.size()) : path;
}

} // namespace

LoginItem::LoginItem(const QString& executable)
    : LoginItem(executable, path())
{
}

LoginItem::LoginItem(const QString& executable, const QString& file)
    : m_executable(executable.isEmpty() ? Paths::executablePath() : executable)
    , m_file(file)
{
}

QString LoginItem::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/io.halvane.Halvane.desktop");
}

// The path goes in through quote(), which doubles each % and escapes line breaks, so a path can't
// add keys to the file.
QByteArray LoginItem::text(const QString& executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Halvane\n"
                          "Comment=The notch panel for agents, widgets and files\n"
                          "Exec=%1\n"
                          "Icon=io.halvane.Halvane\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(DesktopEntryExec::quote(executable))
        .toUtf8();
}

LoginItem::Status LoginItem::status(const QByteArray& bytes, const QString& executable)
{
    const auto keys = mainGroup(bytes);
    if (!keys)
        return Status::unreadable;
    // Checked before the program, so an entry that is switched off reports disabled whichever
    // program it names. A missing key reads as an empty string and switches nothing off.
    if (keys->value(QStringLiteral("Hidden")) == QStringLiteral("true")
        || keys->value(QStringLiteral("X-GNOME-Autostart-enabled")) == QStringLiteral("false"))
        return Status::disabled;
    const auto program = DesktopEntryExec::program(keys->value(QStringLiteral("Exec")));
    // Both sides are resolved, so a link to the executable counts as the same program. An empty or
    // missing Exec gives no program and ends here too.
    if (!program || resolved(*program) != resolved(executable))
        return Status::otherProgram;
    return Status::enabled;
}

LoginItem::Status LoginItem::status() const
{
    if (!QFileInfo::exists(m_file))
        return Status::notRegistered;
    // An entry is a few lines: one past the bound is nobody's entry, and isn't read.
    constexpr qint64 entryMaxBytes = 1024 * 1024;
    const auto bytes = AtomicFile::read(m_file, entryMaxBytes);
    return bytes ? status(*bytes, m_executable) : Status::unreadable;
}

Result<void> LoginItem::registerItem()
{
    const QString folder = QFileInfo(m_file).absolutePath();
    // Cleared so that the message can't show an error left by an earlier, unrelated call.
    errno = 0;
    if (!Paths::makePrivateFolder(folder))
        return fail(QStringLiteral("Couldn't create %1 (%2).").arg(shown(folder), reason()));
    if (!AtomicFile::write(m_file, text(m_executable)))
        return fail(QStringLiteral("Couldn't write %1 (%2).").arg(shown(m_file), reason()));
    return {};
}

// Removes the file whatever its status, even when it names another program. Calling it again with
// the file gone succeeds.
Result<void> LoginItem::unregisterItem()
{
    QFile file(m_file);
    if (!file.exists())
        return {};
    if (!file.remove())
        return fail(QStringLiteral("Couldn't remove %1 (%2).").arg(shown(m_file), file.errorString()));
    return {};
}
