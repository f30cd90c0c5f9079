#include "Agents/Hooks/ConfigFile.h"

#include "Agents/Hooks/JsonTree.h"
#include "Support/AtomicFile.h"
#include "Support/Log.h"
#include "Support/Paths.h"
#include "Support/StoredList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace ConfigFile {

namespace {

// The permission bits of an existing file, or `fallback`.
int modeOf(const QString& path, int fallback)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return fallback;
    return int(st.st_mode & 07777);
}

// Where the bytes really go: the target of a symbolic link, else the path itself.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            return target;
    }
    return path;
}

// The record of originals: each file's path to its bytes in Base64, or null for no file.
QString originalsFile() { return Paths::root() + QStringLiteral("/config-originals.json"); }

QJsonObject originals() { return readRecord(originalsFile()); }

void saveOriginals(const QJsonObject& record) { saveRecord(originalsFile(), record); }

// The record's file as a JSON object; nothing where it is there but isn't one (or can't be read).
std::optional<QJsonObject> parseRecord(const StoredList::FileRead& file)
{
    if (file.missing())
        return QJsonObject();
    if (!file.bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*file.bytes);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

void keep(const QString& path, const Original& bytes)
{
    QJsonObject record = originals();
    record.insert(path, bytes ? QJsonValue(QString::fromLatin1(bytes->toBase64())) : QJsonValue(QJsonValue::Null));
    saveOriginals(record);
}

} // namespace

QJsonObject readRecord(const QString& path)
{
    return parseRecord(StoredList::read(path, nullptr, RecordMaxBytes)).value_or(QJsonObject());
}

void saveRecord(const QString& path, const QJsonObject& record)
{
    Paths::makePrivateFolder(QFileInfo(path).absolutePath());
    // What stands there now, read again: a file that isn't a record is someone's, never written over.
    const StoredList::FileRead file = StoredList::read(path, nullptr, RecordMaxBytes);
    if (!parseRecord(file) && !StoredList::keepAside(path, file.bytes))
        return;
    if (!AtomicFile::replace(path, QJsonDocument(record).toJson(), 0600))
        Log::line(QStringLiteral("couldn't write %1: ").arg(path) + QString::fromLocal8Bit(std::strerror(errno)));
}

std::optional<Original> original(const QString& path)
{
    const QJsonObject record = originals();
    const auto it = record.constFind(path);
    if (it == record.constEnd())
        return std::nullopt;
    if (it->isNull())
        return Original();
    return Original(QByteArray::fromBase64(it->toString().toLatin1()));
}

bool holdsOurs(const QByteArray& bytes)
{
    return bytes.contains("brask-hook") || bytes.contains("codex-notify-chain") || bytes.contains("# Added by Halvane");
}

void rememberOriginal(const QString& path, const Original& current)
{
    // The backup beside the file is kept as the file is: taking ours out gives back both as they
    // were, so a round trip leaves no copy where there was none.
    if (!current || !holdsOurs(*current)) {
        keep(path, current);
        if (const auto backup = read(backupPath(path)))
            keep(backupPath(path), *backup);
        return;
    }
    if (original(path))
        return;
    const auto saved = read(backupPath(path));
    if (!saved)
        return;
    // From a version that kept no record: its install made the backup.
    if (!*saved) {
        keep(path, Original());
        keep(backupPath(path), Original());
    } else if (!holdsOurs(**saved)) {
        keep(path, *saved);
        keep(backupPath(path), Original());
    }
}

void forgetOriginal(const QString& path)
{
    QJsonObject record = originals();
    if (!record.contains(path) && !record.contains(backupPath(path)))
        return;
    record.remove(path);
    record.remove(backupPath(path));
    saveOriginals(record);
}

Result<bool> restoreOriginal(const QString& path, const QByteArray& current,
                             const std::function<bool(const Original&)>& same)
{
    rememberOriginal(path, current); // a file from a version that kept no record
    const auto kept = original(path);
    if (!kept || !same(*kept))
        return false;
    if (!*kept) {
        errno = 0;
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return std::unexpected(failure(QStringLiteral("remove"), path));
        QFile::remove(backupPath(path)); // it only ever held our versions of a file of ours
    } else {
        if (**kept != current) {
            if (auto saved = backup(path, current); !saved)
                return std::unexpected(saved.error());
            if (auto written = write(path, **kept); !written)
                return std::unexpected(written.error());
        }
        // The file is the user's own again, so the copy of ours beside it goes too, or holds
        // again what it held before (a copy kept by a version that recorded nothing stays).
        if (const auto backupBefore = original(backupPath(path))) {
            const QString copy = backupPath(path);
            if (!*backupBefore)
                QFile::remove(copy);
            else if (read(copy).value_or(std::nullopt) != **backupBefore
                     && !AtomicFile::replace(copy, **backupBefore, modeOf(path, 0600)))
                return std::unexpected(failure(QStringLiteral("write"), copy));
        }
    }
    forgetOriginal(path);
    return true;
}

std::function<bool(const Original&)> sameJson(const JsonTree& left, const JsonTree& base)
{
    return [stripped = left.withoutEmpty(), base](const Original& kept) {
        JsonTree tree = JsonTree::object();
        if (kept && !kept->trimmed().isEmpty()) {
            auto parsed = JsonTree::parse(*kept);
            if (!parsed || !parsed->isObject())
                return false;
            tree = std::move(*parsed);
        }
        for (const QString& key : base.keys())
            if (!tree.member(key))
                tree.set(key, *base.member(key));
        return tree.withoutEmpty() == stripped;
    };
}

Failure failure(const QString& verb, const QString& path)
{
    return Failure{QStringLiteral("Couldn't %1 %2: %3.").arg(verb, path, QString::fromLocal8Bit(std::strerror(errno)))};
}

Result<std::optional<QByteArray>> read(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return std::optional<QByteArray>();
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(failure(QStringLiteral("read"), path));
    // Read no further than one byte past the bound, whatever size the file claims (a pipe, a
    // device): a file we couldn't read whole is an error, so it is never rewritten from a part.
    const auto tooLarge = [&] {
        return fail(QStringLiteral("Couldn't read %1: it is larger than 16 MB, far more than an agent's settings hold.").arg(path));
    };
    if (file.size() > MaxBytes)
        return tooLarge();
    QByteArray bytes = file.read(MaxBytes + 1);
    if (bytes.size() > MaxBytes)
        return tooLarge();
    if (file.error() != QFileDevice::NoError) {
        errno = EIO;
        return std::unexpected(failure(QStringLiteral("read"), path));
    }
    return std::optional<QByteArray>(std::move(bytes));
}

Result<void> write(const QString& path, const QByteArray& bytes, int newFileMode)
{
    const QString target = resolved(path);
    const QString folder = QFileInfo(target).absolutePath();
    errno = 0;
    if (!Paths::makePrivateFolder(folder)) {
        if (errno == 0)
            errno = EACCES;
        return std::unexpected(failure(QStringLiteral("create the folder"), folder));
    }
    // The user's own file: on the disk before its name points at it, so a power cut leaves the
    // old settings or the new ones. The replaced file's permissions stay.
    if (!AtomicFile::replace(target, bytes, newFileMode))
        return std::unexpected(failure(QStringLiteral("write"), path));
    return {};
}

QString backupPath(const QString& path) { return path + QStringLiteral(".halvane-backup"); }

Result<void> backup(const QString& path, const QByteArray& bytes)
{
    const QString copy = backupPath(path);
    // A new file with the original's permissions, whatever an older backup had, and on the disk
    // before the original is replaced.
    QFile::remove(copy);
    if (!AtomicFile::replace(copy, bytes, modeOf(path, 0600)))
        return std::unexpected(failure(QStringLiteral("back up"), path));
    return {};
}

} // namespace ConfigFile
