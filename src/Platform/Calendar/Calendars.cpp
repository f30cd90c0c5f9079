/*
 * Finds calendar folders on disk and describes them as values: a root comes from the environment
 * or the home folder, its subfolders become collections, and a collection's path leads to its .ics
 * files. No listing is kept between calls, so each one reads the disk as it is then. A collection
 * needs no more than a folder, since its title falls back to the folder name.
 */
#include "Platform/Calendar/Calendars.h"

#include "Support/AtomicFile.h"
#include "Support/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace Calendars {
namespace {

// Reads at most 4096 bytes, so a longer first line is cut. A file that can't be opened and a blank
// first line both give an empty string.
QString firstLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(4096)).section(u'\n', 0, 0).trimmed();
}

} // namespace

QString root()
{
    const QString env = qEnvironmentVariable("HALVANE_CALENDARS");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    return QDir::homePath() + QStringLiteral("/.halvane/calendars");
}

QList<Collection> collections(const QString& root)
{
    QList<Collection> out;
    const QDir dir(root);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = dir.filePath(name);
        Collection c{name, firstLine(path + QStringLiteral("/displayname")),
                     firstLine(path + QStringLiteral("/color")), path};
        if (c.title.isEmpty())
            c.title = name;
        out << c;
    }
    return out;
}

QStringList itemFiles(const Collection& collection)
{
    const QDir dir(collection.path);
    QStringList files;
    for (const QString& name : dir.entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

QString fileNameFor(const QString& uid)
{
    // The first character can't be a dot, so ".." goes to the hash below, as does an empty UID or
    // one with a slash.
    thread_local const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_@+=-][A-Za-z0-9._@+=-]{0,119}$"));
    if (safe.match(uid).hasMatch())
        return uid + QStringLiteral(".ics");
    // The hash depends on the UID alone, so an item keeps the same file name on each call.
    const QByteArray hash = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(hash.left(40)) + QStringLiteral(".ics");
}

Result<Collection> create(const QString& root, const QString& id, const QString& title)
{
    const QString path = root + u'/' + id;
    if (!Paths::makePrivateFolder(path))
        return fail(QStringLiteral("Could not create the folder %1.").arg(path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!AtomicFile::write(path + QStringLiteral("/displayname"), title.toUtf8() + '\n', 0600))
        return fail(QStringLiteral("Could not write the name of %1.").arg(title));
    return Collection{id, title, {}, path};
}

} // namespace Calendars
