/*
 * Finds and parses the .desktop files of the applications folders and answers lookups by id or by
 * executable from one cached list. A lookup goes through all(), which compares fresh folder times
 * with the cached ones and, when they differ, has readAll() walk the folders and parseEntry() fill
 * an entry from each file it accepts. The list and its times sit in one shared Index, read and
 * replaced under its mutex. Folder order carries meaning: the first file that parses under an id
 * keeps it.
 */
#include "Platform/Apps/DesktopEntries.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace DesktopEntries {

namespace {

// An entry whose program resolves to one of these names is passed over by forExecutable(), since
// unrelated applications can share the interpreter.
const QStringList interpreters{"sh", "bash", "dash", "zsh", "env", "python", "python3", "perl",
                               "node", "nodejs", "ruby", "flatpak", "snap", "java"};

// The escapes of a string value: \s \n \t \r and \\.
QString unescapeString(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash that ends the value has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (value.at(++i).unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        default: // not an escape: kept as written
            out += c;
            out += value.at(i);
        }
    }
    return out;
}

// Reads the [Desktop Entry] group; false for anything but a readable application entry.
bool parseEntry(const QString& path, Entry& entry)
{
    // An entry is a few kilobytes: a file far past that is no application's, and isn't read.
    constexpr qint64 entryMaxBytes = 1024 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > entryMaxBytes)
        return false;
    bool inGroup = false;
    QString type;
    QString execLine;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Groups before the main one are skipped, and the next header after it ends the
            // reading. Later groups can hold a Name or Exec of their own, which would overwrite
            // the application's.
            if (inGroup)
                break;
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // An index of -1 means no "=", and 0 means an empty key. Translated keys such as
        // "Name[de]" get through here but equal none of the names below, so the plain value
        // stands.
        if (!inGroup || eq < 1 || line.startsWith(u'#'))
            continue;
        const QString key = line.left(eq).trimmed();
        // Trimming comes before unescaping, so a space written as \s at either end of a value
        // survives.
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("Name"))
            entry.name = unescapeString(value);
        else if (key == QLatin1String("Icon"))
            entry.icon = unescapeString(value);
        else if (key == QLatin1String("StartupWMClass"))
            entry.wmClass = unescapeString(value);
        else if (key == QLatin1String("Exec"))
            execLine = value;
        else if (key == QLatin1String("Terminal"))
            entry.terminal = value == QLatin1String("true");
        else if ((key == QLatin1String("NoDisplay") || key == QLatin1String("Hidden")) && value == QLatin1String("true"))
            entry.hidden = true;
    }
    if (type != QLatin1String("Application"))
        return false;
    // Exec was kept raw above because splitExec() undoes the string escapes itself; undoing them
    // twice would eat backslashes.
    entry.exec = splitExec(execLine);
    if (!entry.exec.isEmpty()) {
        // A program that isn't found leaves the field empty but doesn't reject the entry, so
        // find() can still return it.
        const QString found = QStandardPaths::findExecutable(entry.exec.first());
        if (!found.isEmpty())
            entry.program = QFileInfo(found).canonicalFilePath();
    }
    return true;
}

// The mutex guards both fields, which change together: the stamps tell which state of the folders
// the entries were read from.
struct Index {
    QMutex mutex;
    QList<Entry> entries;
    QHash<QString, QDateTime> stamps; // folder -> modification time when read
};

Index& index()
{
    // Built on first use; C++ makes that initialization happen once even when several threads
    // arrive together.
    static Index shared;
    return shared;
}

// Sub-folders are walked too, because a file added in one leaves the parent's modification time as
// it was. A folder that doesn't exist gets an invalid time, so its later creation shows up as a
// difference.
QHash<QString, QDateTime> currentStamps(const QStringList& folders)
{
    QHash<QString, QDateTime> stamps;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        stamps.insert(folder, QFileInfo(folder).lastModified());
        while (it.hasNext())
            stamps.insert(it.next(), it.fileInfo().lastModified());
    }
    return stamps;
}

QList<Entry> readAll(const QStringList& folders)
{
    QList<Entry> entries;
    QSet<QString> ids;
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The id of a file in a sub-folder joins the folders with "-" (XDG menu rules).
            QString id = QDir(folder).relativeFilePath(path);
            // Removes ".desktop", which is 8 characters: "kde/viewer.desktop" becomes
            // "kde/viewer", then "kde-viewer".
            id.chop(8);
            id.replace(u'/', u'-');
            if (ids.contains(id))
                continue; // an earlier folder wins
            Entry entry;
            entry.id = id;
            entry.path = path;
            // The id is taken only once the file parses, so a rejected file leaves room for a
            // later folder's. A hidden entry does parse, and so masks the entries of the same id
            // after it.
            if (parseEntry(path, entry)) {
                ids.insert(id);
                entries.append(entry);
            }
        }
    }
    return entries;
}

} // namespace

QStringList applicationFolders()
{
    QStringList folders;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    folders << dataHome + QStringLiteral("/applications");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts))
        folders << dir + QStringLiteral("/applications");
    // Keeps the first occurrence, so the order that decides which folder wins is unchanged.
    folders.removeDuplicates();
    return folders;
}

QList<Entry> all()
{
    const QStringList folders = applicationFolders();
    Index& shared = index();
    // Held during the re-read as well, so other callers wait for the new list instead of reading
    // the folders a second time.
    QMutexLocker lock(&shared.mutex);
    // Taken before the files are read: a folder that changes during the reading then differs from
    // the stored stamp, and the next call reads again.
    const auto stamps = currentStamps(folders);
    if (stamps != shared.stamps) {
        shared.entries = readAll(folders);
        shared.stamps = stamps;
    }
    return shared.entries;
}

// Matches the id exactly, without ".desktop", and returns hidden entries too, unlike
// forExecutable(). The folders are walked for their times on each call, so a caller with many ids
// does better to fetch all() once.
std::optional<Entry> find(const QString& id)
{
    for (const Entry& entry : all())
        if (entry.id == id)
            return entry;
    return std::nullopt;
}

std::optional<Entry> forExecutable(const QString& executable)
{
    if (executable.isEmpty())
        return std::nullopt;
    // Empty when the file doesn't exist. Entries without a program are skipped below, so two empty
    // paths never count as a match.
    const QString resolved = QFileInfo(executable).canonicalFilePath();
    for (const Entry& entry : all()) {
        if (entry.hidden || entry.program.isEmpty())
            continue;
        if (interpreters.contains(QFileInfo(entry.program).fileName()))
            continue;
        if (entry.program == resolved || entry.program == executable)
            return entry;
    }
    return std::nullopt;
}

// Splits at white space outside double quotes. The value "/opt/My App/run" %U, quotes included,
// gives the two words /opt/My App/run and %U. A quote left open runs to the end of the line.
QStringList splitExec(const QString& exec)
{
    // The general escapes of a string value come off first; what is left follows Exec's own
    // quoting, where a backslash inside double quotes escapes only " ` $ and itself.
    const QString line = unescapeString(exec);
    QStringList words;
    QString current;
    bool quoted = false;
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            const QChar next = i + 1 < line.size() ? line.at(i + 1) : QChar();
            if (c == u'\\' && (next == u'"' || next == u'`' || next == u'$' || next == u'\\')) {
                current += next;
                ++i;
            } else if (c == u'"') {
                // The word goes on after the closing quote: "a"b is the single word ab.
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
            // Set at the quote itself, so that "" yields an empty word instead of vanishing.
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << current;
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord)
        words << current;
    return words;
}

} // namespace DesktopEntries
