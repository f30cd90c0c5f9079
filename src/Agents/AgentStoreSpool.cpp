// The event spool: reading, dating and routing the files other processes drop into it.
#include "Agents/AgentStore.h"

#include "Support/Log.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double remindMaxAge = 60;

std::optional<QString> nonEmptyString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// The names a read takes, in name order: final ".json" names, never hidden ones. FIFOs, sockets
// and links are listed too, so that they can be removed.
QStringList spoolNames(const QDir& dir)
{
    // No name filter: it would build a pattern on every read, and the tick reads every few
    // seconds. The writers' names end in lower-case ".json" exactly.
    QStringList names = dir.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Unsorted);
    names.removeIf([](const QString& name) {
        return name.startsWith(QLatin1Char('.')) || !name.endsWith(QLatin1String(".json"));
    });
    std::sort(names.begin(), names.end());
    return names;
}

struct EventFile {
    enum Status { read,
                  gone,
                  unreadable,
                  notRegular,
                  tooLarge } status
        = gone;
    QByteArray bytes;
    qint64 size = 0;
};

// At most `limit` bytes from `fd`, in a buffer sized for the `expected` ones and grown only when
// the file turns out longer; nothing on a read error.
std::optional<QByteArray> readAtMost(int fd, qsizetype expected, qsizetype limit)
{
    QByteArray bytes(std::min(expected + 1, limit), Qt::Uninitialized);
    qsizetype total = 0;
    while (true) {
        if (total == bytes.size()) {
            if (total == limit)
                break;
            bytes.resize(std::min(total * 2, limit));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        total += n;
    }
    bytes.truncate(total);
    return bytes;
}

// A spool entry, checked and read through one descriptor so that what is checked is what is
// read: a link is never followed out of the folder, opening a FIFO never blocks, and a file
// never costs more memory than an event may have.
EventFile readEventFile(const QString& path)
{
    EventFile file;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        file.status = errno == ENOENT ? EventFile::gone : errno == ELOOP ? EventFile::notRegular
                                                                         : EventFile::unreadable;
        return file;
    }
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        file.status = EventFile::unreadable;
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        file.status = EventFile::notRegular;
        return file;
    }
    file.size = st.st_size;
    if (st.st_size > AgentStore::maxEventSize) {
        file.status = EventFile::tooLarge;
        return file;
    }
    // One byte past the cap tells a file that grew after its size was taken.
    auto bytes = readAtMost(fd, qsizetype(st.st_size), AgentStore::maxEventSize + 1);
    if (!bytes) {
        file.status = EventFile::unreadable;
    } else if (bytes->size() > AgentStore::maxEventSize) {
        file.status = EventFile::tooLarge;
        file.size = bytes->size();
    } else {
        file.status = EventFile::read;
        file.bytes = std::move(*bytes);
    }
    return file;
}

// Whether the name is still in the folder, as a link or anything else.
bool present(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

void skipMalformed(const QString& name, const QString& reason)
{
    Log::limited(QStringLiteral("spool"),
                 QStringLiteral("skipped event file %1: %2").arg(name, reason));
}

} // namespace

QDateTime AgentStore::date(QStringView eventName, const QDateTime& now)
{
    qsizetype digits = 0;
    while (digits < eventName.size() && eventName[digits] >= u'0' && eventName[digits] <= u'9')
        ++digits;
    if (digits < 10)
        return now;
    bool ok = false;
    const qint64 seconds = eventName.first(10).toLongLong(&ok);
    if (!ok)
        return now;
    double fraction = 0;
    if (digits > 10)
        fraction = (QStringLiteral("0.") + eventName.sliced(10, digits - 10).toString()).toDouble();
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + qint64(fraction * 1000), Qt::UTC);
}

void AgentStore::processEvents(double maxAge, const QDateTime& now)
{
    const QDir dir(Paths::events());
    m_spoolRead = folderStamp(dir.path()); // before the listing: a later write changes it
    if (!m_spoolRead)
        return;
    const QStringList names = spoolNames(dir);
    // Forget the undeletable names whose file is gone.
    m_undeletable.removeIf([&](const QString& name) { return !names.contains(name); });

    bool readAny = false;
    for (const QString& name : names) {
        if (m_undeletable.contains(name))
            continue; // applied once already
        readAny = true;
        const QString path = dir.filePath(name);
        const EventFile file = readEventFile(path);
        if (file.status == EventFile::gone)
            continue; // another reader (the tool's own store) took it first
        // Looking only: the file stays for the application, and is applied here once.
        if (m_lookOnly || (!QFile::remove(path) && present(path)))
            m_undeletable.insert(name);
        if (file.status == EventFile::unreadable) {
            skipMalformed(name, QStringLiteral("it can't be read"));
            continue;
        }
        if (file.status == EventFile::notRegular) {
            skipMalformed(name, QStringLiteral("it isn't a regular file"));
            continue;
        }
        if (file.status == EventFile::tooLarge) {
            skipMalformed(name, QStringLiteral("it has %1 bytes, more than an event may have").arg(file.size));
            continue;
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            skipMalformed(name, error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a JSON object"));
            continue;
        }
        const QString eventName = name.chopped(5);
        const QDateTime at = date(eventName, now);
        if (at.msecsTo(now) / 1000.0 > maxAge)
            continue;
        apply(document.object(), at, eventName, now);
    }
    if (readAny)
        publish();
}

void AgentStore::apply(const QJsonObject& event, const QDateTime& at, const QString& name, const QDateTime& now)
{
    const QString agent = event.value(QStringLiteral("agent")).toString();
    const QJsonObject payload = event.value(QStringLiteral("payload")).toObject();
    const auto bundle = nonEmptyString(event, QStringLiteral("bundle"));
    const auto term = nonEmptyString(event, QStringLiteral("term"));
    // The agent process a waiting hook answers.
    std::optional<qint32> waiter;
    if (const QJsonValue value = event.value(QStringLiteral("waiter")); value.isDouble() && value.toDouble() >= 2
        && value.toDouble() <= std::numeric_limits<qint32>::max() && value.toDouble() == std::floor(value.toDouble()))
        waiter = qint32(value.toDouble());

    if (m_lookOnly && (agent == QLatin1String("push") || agent == QLatin1String("remind"))) {
        return; // the application's to route
    } else if (agent == QLatin1String("push")) {
        emit pushReceived(payload, at);
    } else if (agent == QLatin1String("remind")) {
        if (at.msecsTo(now) / 1000.0 < remindMaxAge)
            emit remindRequested(payload);
    } else if (agent == QLatin1String("cursor")) {
        applyCursor(payload, at, now);
    } else if (agent == QLatin1String("opencode")) {
        applyOpenCode(payload, event, at, now);
    } else if (agent == QLatin1String("codex") && payload.contains(QStringLiteral("hook_event_name"))) {
        // Codex's hooks speak Claude Code's events. They run under Codex's shared background
        // server, whose window and terminal are those of whichever session started it, so
        // they name neither: the process scan finds the session's own.
        applyClaude(payload, AgentKind::codex, at, std::nullopt, std::nullopt, name, now, waiter);
    } else if (agent == QLatin1String("codex")) {
        applyCodex(payload, at, bundle, term, now);
    } else {
        const AgentKind kind = agent == QLatin1String("claude") ? AgentKind::claude : AgentKind::other;
        applyClaude(payload, kind, at, bundle, term, name, now, waiter);
    }
}
