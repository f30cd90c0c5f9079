#include "Platform/System/Processes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMutex>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Processes {

namespace {

QByteArray procPath(qint32 pid, const char* entry)
{
    return "/proc/" + QByteArray::number(pid) + '/' + entry;
}

// A whole /proc file with plain system calls: these files report no size, and a QFile per
// read would cost more than the read on a scan of every process.
QByteArray readProcFile(const QByteArray& path, qsizetype cap = 1 << 20)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray data;
    char buffer[8192];
    while (data.size() < cap) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buffer, n);
    }
    ::close(fd);
    return data;
}

QString readLink(const QByteArray& path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
    if (n <= 0 || size_t(n) >= sizeof buffer)
        return {};
    return QString::fromUtf8(buffer, n);
}

QList<QByteArray> splitNul(const QByteArray& data)
{
    QList<QByteArray> parts;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\0', start);
        if (end < 0)
            end = data.size();
        parts.append(data.mid(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool isCharDevice(const QByteArray& path, dev_t device)
{
    struct stat st { };
    return ::stat(path.constData(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device;
}

// The parent's id from /proc/PID/stat ("pid (name) state ppid ..."); none when unreadable.
std::optional<qint32> parentOf(qint32 pid)
{
    const QByteArray stat = readProcFile(procPath(pid, "stat"), 4096);
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const qsizetype from = stat.indexOf(' ', close + 2);
    const qsizetype to = from < 0 ? -1 : stat.indexOf(' ', from + 1);
    bool ok = false;
    const qint32 parent = stat.mid(from + 1, to < 0 ? -1 : to - from - 1).toInt(&ok);
    return ok && from >= 0 ? std::optional(parent) : std::nullopt;
}

// The process whose tree alone is seen, from HALVANE_PROCESS_TREE; 0 when the whole machine is.
// A test hands the app its own id, so the agents and terminals that run beside it on the machine
// change nothing in what it scans. Read once: the scope can't change under a running scan.
qint32 treeRoot()
{
    static const qint32 root = [] {
        bool ok = false;
        const int pid = qEnvironmentVariableIntValue("HALVANE_PROCESS_TREE", &ok);
        return ok && pid > 0 ? qint32(pid) : 0;
    }();
    return root;
}

// Whether `pid` is the root or was started under it, at any depth. `known` keeps the answers of
// one listing, whose processes mostly share their ancestors.
bool inTree(qint32 pid, qint32 root, QHash<qint32, bool>& known)
{
    QList<qint32> path;
    bool inside = false;
    for (qint32 id = pid; path.size() < 256;) {
        if (id == root) {
            inside = true;
            break;
        }
        if (const auto it = known.constFind(id); it != known.constEnd()) {
            inside = *it;
            break;
        }
        if (id <= 1)
            break;
        path.append(id);
        const std::optional<qint32> parent = parentOf(id);
        if (!parent)
            break;
        id = *parent;
    }
    for (const qint32 id : std::as_const(path))
        known.insert(id, inside);
    return inside;
}

// The answers of earlier listings, by id and serial: a process stays inside or outside the tree
// for as long as it lives (one whose parent ends goes to a reaper outside it, and one outside is
// never adopted into it). Without them every listing read the parent of every process, most of
// a scan's cost in a test beside a thousand processes. Only the processes of the last listing
// are kept, under a lock as list() may be called from any thread.
struct Remembered {
    quint64 serial = 0;
    bool inside = false;
};
QMutex rememberedLock;
QHash<qint32, Remembered> remembered;

// The remembered answers that still hold for `entries`: those of the same process.
QHash<qint32, bool> rememberedFor(const QList<Listed>& entries)
{
    QHash<qint32, bool> known;
    const QMutexLocker locker(&rememberedLock);
    for (const Listed& entry : entries)
        if (const auto it = remembered.constFind(entry.pid); it != remembered.constEnd() && it->serial == entry.serial)
            known.insert(entry.pid, it->inside);
    return known;
}

// One process read alone: its ancestors are looked up in the remembered answers (each checked to
// be the same process by its serial) before their parents are read.
bool inTree(qint32 pid, quint64 serial)
{
    const qint32 root = treeRoot();
    if (root == 0)
        return true;
    bool inside = false;
    qint32 id = pid;
    for (int steps = 0; steps < 256; ++steps) {
        if (id == root) {
            inside = true;
            break;
        }
        if (id <= 1)
            break;
        struct stat st { };
        if (id != pid && ::stat(procPath(id, "").constData(), &st) != 0)
            break;
        const quint64 idSerial = id == pid ? serial : quint64(st.st_ino);
        {
            const QMutexLocker locker(&rememberedLock);
            if (const auto it = remembered.constFind(id); it != remembered.constEnd() && it->serial == idSerial) {
                inside = it->inside;
                break;
            }
        }
        const std::optional<qint32> parent = parentOf(id);
        if (!parent)
            break;
        id = *parent;
    }
    const QMutexLocker locker(&rememberedLock);
    remembered.insert(pid, {serial, inside});
    return inside;
}

} // namespace

QList<qint32> allPids()
{
    QList<qint32> pids;
    for (const Listed& entry : list())
        pids.append(entry.pid);
    return pids;
}

QList<Listed> list()
{
    QList<Listed> out;
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return out;
    while (const dirent* entry = ::readdir(dir)) {
        // Only the directory is read here, so parse the name without allocating.
        const char* name = entry->d_name;
        if (name[0] < '1' || name[0] > '9')
            continue;
        qint64 pid = 0;
        for (; *name >= '0' && *name <= '9' && pid <= INT32_MAX; ++name)
            pid = pid * 10 + (*name - '0');
        if (*name == '\0' && pid <= INT32_MAX)
            out.append({qint32(pid), quint64(entry->d_ino)});
    }
    ::closedir(dir);
    if (const qint32 root = treeRoot()) {
        QHash<qint32, bool> known = rememberedFor(out);
        QHash<qint32, Remembered> answers;
        answers.reserve(out.size());
        out.removeIf([&](const Listed& entry) {
            const bool inside = inTree(entry.pid, root, known);
            answers.insert(entry.pid, {entry.serial, inside});
            return !inside;
        });
        const QMutexLocker locker(&rememberedLock);
        remembered = std::move(answers);
    }
    return out;
}

std::optional<quint64> forkCount()
{
    const QByteArray text = readProcFile("/proc/stat", 1 << 18);
    const qsizetype at = text.indexOf("\nprocesses ");
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + qsizetype(sizeof "\nprocesses ") - 1;
    const qsizetype end = text.indexOf('\n', from);
    bool ok = false;
    const quint64 count = text.mid(from, end < 0 ? -1 : end - from).toULongLong(&ok);
    return ok ? std::optional(count) : std::nullopt;
}

std::optional<qint32> newestPid()
{
    const QByteArray text = readProcFile("/proc/loadavg", 256).trimmed();
    bool ok = false;
    const qint32 pid = text.mid(text.lastIndexOf(' ') + 1).toInt(&ok);
    return ok && pid >= 0 ? std::optional(pid) : std::nullopt;
}

std::optional<Listed> listed(qint32 pid)
{
    if (pid < 1)
        return std::nullopt;
    struct stat st { };
    if (::stat(procPath(pid, "").constData(), &st) != 0)
        return std::nullopt;
    // A thread answers under its own id with its process's files; its "Tgid" is another id.
    const QByteArray status = readProcFile(procPath(pid, "status"), 4096);
    const qsizetype at = status.indexOf("\nTgid:");
    if (at < 0)
        return std::nullopt;
    const qsizetype end = status.indexOf('\n', at + 1);
    bool ok = false;
    const qint32 group = status.mid(at + 6, end < 0 ? -1 : end - at - 6).trimmed().toInt(&ok);
    if (!ok || group != pid || !inTree(pid, quint64(st.st_ino)))
        return std::nullopt;
    return Listed{pid, quint64(st.st_ino)};
}

namespace {

// The fields of /proc/PID/stat after the name, from the state on: "pid (name) state ppid pgrp
// session tty_nr ...", where the name may hold spaces and parentheses. Empty when unreadable.
QList<QByteArray> statFields(qint32 pid)
{
    const QByteArray stat = readProcFile(procPath(pid, "stat"), 4096);
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    return stat.mid(close + 2).split(' ');
}

} // namespace

std::optional<Info> info(qint32 pid)
{
    if (pid < 1)
        return std::nullopt;
    struct stat st { };
    if (::stat(procPath(pid, "").constData(), &st) != 0)
        return std::nullopt;
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 5)
        return std::nullopt;
    bool parentOk = false;
    bool ttyOk = false;
    Info out;
    out.uid = st.st_uid;
    out.parent = fields.at(1).toInt(&parentOk);
    out.tty = quint32(fields.at(4).toLongLong(&ttyOk));
    if (!parentOk || !ttyOk)
        return std::nullopt;
    return out;
}

QList<qint32> children(qint32 pid)
{
    QList<qint32> out;
    if (pid < 1)
        return out;
    const QByteArray tasks = procPath(pid, "task");
    DIR* dir = ::opendir(tasks.constData());
    if (!dir)
        return out;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const QByteArray list = readProcFile(tasks + '/' + entry->d_name + "/children", 65536);
        for (const QByteArray& word : list.split(' ')) {
            bool ok = false;
            const qint32 child = word.trimmed().toInt(&ok);
            if (ok && child > 0 && !out.contains(child))
                out.append(child);
        }
    }
    ::closedir(dir);
    return out;
}

std::optional<QDateTime> startTime(qint32 pid)
{
    if (pid < 1)
        return std::nullopt;
    // The start time is field 22 of the line, 20 after the name.
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const qint64 ticks = fields.at(19).toLongLong(&ok);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || perSecond <= 0)
        return std::nullopt;
    static const qint64 bootSeconds = [] {
        for (const QByteArray& line : readProcFile("/proc/stat").split('\n'))
            if (line.startsWith("btime "))
                return line.mid(6).trimmed().toLongLong();
        return qint64(0);
    }();
    if (bootSeconds <= 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(bootSeconds * 1000 + ticks * 1000 / perSecond, Qt::UTC);
}

QString executablePath(qint32 pid)
{
    QString path = readLink(procPath(pid, "exe"));
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    return path;
}

QByteArray commandLine(qint32 pid) { return readProcFile(procPath(pid, "cmdline")); }

QStringList splitArguments(const QByteArray& commandLine)
{
    QStringList args;
    QByteArray data = commandLine;
    if (data.endsWith('\0'))
        data.chop(1);
    if (data.isEmpty())
        return args;
    for (const QByteArray& part : splitNul(data))
        args.append(QString::fromUtf8(part));
    return args;
}

QStringList arguments(qint32 pid) { return splitArguments(commandLine(pid)); }

std::optional<uid_t> owner(qint32 pid)
{
    struct stat st { };
    if (pid < 1 || ::stat(procPath(pid, "").constData(), &st) != 0)
        return std::nullopt;
    return st.st_uid;
}

QHash<QString, QString> environment(qint32 pid, const QStringList& allowlist)
{
    QHash<QString, QString> env;
    QByteArray data = readProcFile(procPath(pid, "environ"), 4 << 20);
    // Views into the one buffer, so only the allowed values are ever copied out of it.
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\0', start);
        if (end < 0)
            end = data.size();
        const QByteArrayView entry(data.constData() + start, end - start);
        if (entry.isEmpty())
            break; // an empty entry ends the environment
        start = end + 1;
        const qsizetype eq = entry.indexOf('=');
        if (eq < 0)
            continue;
        const QString name = QString::fromUtf8(entry.first(eq));
        if (allowlist.contains(name))
            env.insert(name, QString::fromUtf8(entry.sliced(eq + 1)));
    }
    data.fill('\0'); // the buffer held the other process's whole environment, its secrets too
    return env;
}

QStringList openFiles(qint32 pid)
{
    QStringList paths;
    const QByteArray folder = procPath(pid, "fd");
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return paths;
    QList<int> fds;
    while (const dirent* entry = ::readdir(dir)) {
        bool ok = false;
        const int fd = QByteArray(entry->d_name).toInt(&ok);
        if (ok)
            fds.append(fd);
    }
    ::closedir(dir);
    std::sort(fds.begin(), fds.end());
    for (int fd : fds) {
        const QString target = readLink(folder + '/' + QByteArray::number(fd));
        if (target.startsWith(u'/')) // sockets, pipes and anonymous inodes have no path
            paths.append(target.endsWith(QLatin1String(" (deleted)")) ? target.chopped(10) : target);
    }
    return paths;
}

std::optional<QString> cwd(qint32 pid)
{
    const QString path = readLink(procPath(pid, "cwd"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QList<qint32> ancestors(qint32 parent, int limit)
{
    QList<qint32> list;
    qint32 id = parent;
    while (id >= 2 && list.size() < limit) {
        list.append(id);
        const auto next = info(id);
        if (!next)
            break;
        id = next->parent;
    }
    return list;
}

std::optional<QString> deviceName(quint32 tty)
{
    if (tty == 0 || tty == 0xFFFFFFFFu)
        return std::nullopt;
    const dev_t device = dev_t(tty);
    const unsigned maj = major(device);
    const unsigned min = minor(device);
    QByteArray name;
    if (maj >= 136 && maj <= 143)
        name = "pts/" + QByteArray::number((maj - 136) * 256 + min);
    else if (maj == 4)
        name = min < 64 ? "tty" + QByteArray::number(min) : "ttyS" + QByteArray::number(min - 64);
    if (!name.isEmpty() && isCharDevice("/dev/" + name, device))
        return QString::fromLatin1(name);
    // Anything else (consoles of other drivers): look for the device among /dev's entries.
    const QStringList entries = QDir(QStringLiteral("/dev")).entryList(QDir::System | QDir::Files);
    for (const QString& entry : entries)
        if (isCharDevice(QFile::encodeName(QStringLiteral("/dev/") + entry), device))
            return entry;
    return std::nullopt;
}

bool alive(qint32 pid)
{
    if (pid < 1 || ::kill(pid, 0) != 0)
        return false;
    // An ended process stays a zombie until its parent reaps it: it no longer runs.
    const QByteArray stat = readProcFile(procPath(pid, "stat"), 4096);
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 || stat.mid(close + 2, 1) != "Z";
}

} // namespace Processes
