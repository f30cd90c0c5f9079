/*
 * Brings a window forward by process id: over the i3-ipc socket where the environment names one,
 * otherwise through KWinFocus. focusFirst() opens one connection and, pid by pid, sends a command
 * and reads its reply before going on, so a reply needs no matching to its request; the first
 * success ends the loop. focusFirstInBackground() runs that blocking exchange on the work pool. No
 * connection is kept between calls.
 */
#include "Platform/CompositorFocus.h"

#include "Platform/KWinFocus.h"
#include "Platform/WaylandSession.h"
#include "Support/WorkPool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace CompositorFocus {

namespace {

constexpr quint32 kRunCommand = 0;
// Has to be whole seconds: connectTo() divides it by 1000 and leaves the microseconds at 0, so 500
// would give a zero timeout, which the socket takes as no limit.
constexpr int kWaitMs = 1000;
const QByteArray kMagic = QByteArrayLiteral("i3-ipc");

// Reads exactly `size` bytes, or nothing when the socket closes or stays silent too long.
std::optional<QByteArray> readExactly(int fd, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd, bytes.data() + done, size_t(size - done), 0);
        if (n <= 0)
            return std::nullopt;
        done += n;
    }
    return bytes;
}

std::optional<QByteArray> readReply(int fd)
{
    const auto header = readExactly(fd, kMagic.size() + 8);
    if (!header || !header->startsWith(kMagic))
        return std::nullopt;
    quint32 length = 0;
    std::memcpy(&length, header->constData() + kMagic.size(), sizeof length);
    // The length comes from the peer, so it is capped at 1 MiB before readExactly() allocates that
    // much.
    if (length > 1024 * 1024)
        return std::nullopt;
    return readExactly(fd, qsizetype(length));
}

bool sendAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE, which by
        // default ends the process.
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A connection to the compositor's socket, with a time limit on each read and write.
int connectTo(const QString& path)
{
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An equal length is refused too, which leaves a zero byte after the name: with Linux's
    // 108-byte sun_path the longest path is 107 bytes.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return -1;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const timeval limit{kWaitMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::optional<QString> socketPath()
{
    for (const char* name : {"SWAYSOCK", "I3SOCK"}) {
        const QString path = qEnvironmentVariable(name);
        if (!path.isEmpty())
            return path;
    }
    return std::nullopt;
}

QByteArray focusCommand(qint32 pid) { return "[pid=" + QByteArray::number(pid) + "] focus"; }

QByteArray message(quint32 type, const QByteArray& payload)
{
    const auto length = quint32(payload.size());
    QByteArray out = kMagic;
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out.append(reinterpret_cast<const char*>(&type), sizeof type);
    return out + payload;
}

bool succeeded(const QByteArray& replyPayload)
{
    const QJsonArray results = QJsonDocument::fromJson(replyPayload).array();
    return !results.isEmpty() && results.first().toObject().value(QStringLiteral("success")).toBool();
}

bool focusFirst(const QList<qint32>& pids)
{
    const auto path = socketPath();
    if (!path)
        return KWinFocus::activateFirst(pids);
    const int fd = connectTo(*path);
    if (fd < 0)
        return false;
    bool focused = false;
    for (const qint32 pid : pids) {
        if (pid <= 0)
            continue;
        if (!sendAll(fd, message(kRunCommand, focusCommand(pid))))
            break;
        const auto reply = readReply(fd);
        // Without a whole reply the place in the stream is lost, and a late answer could pass for
        // the next pid's, so the remaining pids aren't tried.
        if (!reply)
            break;
        if (succeeded(*reply)) {
            focused = true;
            break;
        }
    }
    ::close(fd);
    return focused;
}

void focusFirstInBackground(const QList<qint32>& pids, QObject* context, std::function<void(bool focused)> done)
{
    // Outside sway, i3 and a Wayland session nobody is asked: the answer is known at once.
    if (!socketPath() && !WaylandSession::isWaylandSession()) {
        // Here `done` runs on the caller's thread, before this function returns.
        done(false);
        return;
    }
    WorkPool::inBackground(
        context, [pids] { return focusFirst(pids); }, std::move(done));
}

} // namespace CompositorFocus
