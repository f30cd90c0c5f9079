/*
 * Focuses windows by process id, over the i3-ipc socket or through KWinFocus where none is set,
 * and watches that socket for focus changes the user makes. focusFirst() is a blocking exchange on
 * a connection of its own. FocusWatch holds another one open: read() gathers bytes in m_buffer,
 * takeMessage() cuts whole messages off its front, and take() collects events in m_run until the
 * compositor's answer ends the run and userFocused() judges it. This relies on events and answers
 * arriving in order on one stream.
 */
#include "Platform/Compositors/CompositorFocus.h"

#include "Platform/Compositors/KWinFocus.h"
#include "Platform/Wayland/WaylandSession.h"
#include "Support/WorkPool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace CompositorFocus {

namespace {

constexpr quint32 kRunCommand = 0;
constexpr quint32 kSubscribe = 2;
constexpr quint32 kGetVersion = 7;
// Events have the high bit set; the workspace events are the first kind, the window events the
// fourth.
constexpr quint32 kWorkspaceEvent = 0x80000000;
constexpr quint32 kWindowEvent = 0x80000003;
// Kept to whole seconds, since connectTo() drops the remainder; a value under 1000 would become a
// zero timeout, meaning no limit.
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
    // The header is 14 bytes: 6 of magic, then the length and the type with 4 each. The type isn't
    // checked, because focusFirst() subscribes to nothing and so gets only answers to its
    // commands.
    const auto header = readExactly(fd, kMagic.size() + 8);
    if (!header || !header->startsWith(kMagic))
        return std::nullopt;
    quint32 length = 0;
    std::memcpy(&length, header->constData() + kMagic.size(), sizeof length);
    if (length > 1024 * 1024)
        return std::nullopt;
    return readExactly(fd, qsizetype(length));
}

bool sendAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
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
    // A reply that isn't a JSON array gives an empty one here, and so counts as a failure.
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
        if (!reply)
            break;
        // A failed command only means going on to the next pid. With {0, 41, 42} and a window for
        // 42 alone, 0 is skipped, 41 is answered with a failure and 42 ends the loop with true.
        if (succeeded(*reply)) {
            focused = true;
            break;
        }
    }
    ::close(fd);
    return focused;
}

std::optional<Message> takeMessage(QByteArray& buffer)
{
    const qsizetype header = kMagic.size() + 8;
    // Fewer than 6 bytes may still be the start of the magic, so they are left to wait. On a
    // mismatch the whole buffer goes, as nothing in it tells where the next message begins.
    if (buffer.size() >= kMagic.size() && !buffer.startsWith(kMagic)) {
        buffer.clear();
        return std::nullopt;
    }
    if (buffer.size() < header)
        return std::nullopt;
    Message out;
    quint32 length = 0;
    std::memcpy(&length, buffer.constData() + kMagic.size(), sizeof length);
    std::memcpy(&out.type, buffer.constData() + kMagic.size() + 4, sizeof out.type);
    // The buffer is left untouched until the payload is complete: a length of 20 needs 34 bytes,
    // so with 30 there the next call parses the same header again.
    if (buffer.size() < header + qsizetype(length))
        return std::nullopt;
    out.payload = buffer.mid(header, length);
    buffer.remove(0, header + length);
    return out;
}

namespace {

// A payload that isn't a JSON object, or has no "change", gives an empty string, which matches
// neither event below.
QString eventChange(const Message& message)
{
    return QJsonDocument::fromJson(message.payload).object().value(QStringLiteral("change")).toString();
}

} // namespace

bool isFocusEvent(const Message& message)
{
    return message.type == kWindowEvent && eventChange(message) == QLatin1String("focus");
}

bool isNewWorkspaceEvent(const Message& message)
{
    return message.type == kWorkspaceEvent && eventChange(message) == QLatin1String("init");
}

bool userFocused(const QList<Message>& run)
{
    return std::any_of(run.begin(), run.end(), isFocusEvent) && std::none_of(run.begin(), run.end(), isNewWorkspaceEvent);
}

FocusWatch::FocusWatch(QObject* parent)
    : QObject(parent)
{
    const auto path = socketPath();
    if (!path)
        return;
    m_fd = connectTo(*path);
    if (m_fd < 0)
        return;
    if (!sendAll(m_fd, message(kSubscribe, QByteArrayLiteral("[\"window\", \"workspace\"]")))) {
        stop();
        return;
    }
    // From here watching() is already true, though the subscription's answer is still to come;
    // read() stops the watch if it is a refusal.
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FocusWatch::read);
}

FocusWatch::~FocusWatch() { stop(); }

void FocusWatch::stop()
{
    // The notifier goes before the descriptor is closed, or it would watch a number the system may
    // hand out again. With m_fd at -1 a second call does nothing, so the destructor can follow an
    // earlier stop.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// The first message is the subscription's answer; every later one an event.
void FocusWatch::read()
{
    char chunk[4096];
    // The socket is a blocking one with a receive limit, so without MSG_DONTWAIT a wake-up with
    // nothing to read would hold up this object's thread for up to a second.
    const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n <= 0) {
        // 0 means the compositor closed the connection; EAGAIN only that there is nothing yet, and
        // the watch goes on.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            stop();
        return;
    }
    m_buffer.append(chunk, n);
    // One read can bring several messages or end in the middle of one; the unfinished rest stays
    // in m_buffer for the next.
    while (const auto next = takeMessage(m_buffer)) {
        if (!m_subscribed) {
            m_subscribed = next->type == kSubscribe
                && QJsonDocument::fromJson(next->payload).object().value(QStringLiteral("success")).toBool();
            if (!m_subscribed) {
                stop();
                return;
            }
        } else {
            take(*next);
            // take() stops the watch when its question can't be sent, and the messages still
            // buffered are then dropped.
            if (m_fd < 0)
                return;
        }
    }
}

// A window's focus event is judged with the events that come with it: the compositor is asked a
// question (its version), and every event of the same change has come before its answer, since
// it answers in turn once the change is done.
void FocusWatch::take(const Message& next)
{
    if (next.type == kGetVersion) {
        // The run is emptied and m_asked cleared before the signal, so the next focus event starts
        // a fresh run with a question of its own.
        const QList<Message> run = std::exchange(m_run, {});
        m_asked = false;
        if (userFocused(run))
            emit windowFocused();
        return;
    }
    // Only a focus event opens a run, but once one is open every event joins it. Focus, focus,
    // answer gives one signal; focus, workspace init, focus, answer gives none.
    if (!m_asked && !isFocusEvent(next))
        return;
    m_run.append(next);
    // One question serves the whole run: asking again for a later event would bring a second
    // answer, which would cut the following run short.
    if (!m_asked) {
        m_asked = true;
        if (!sendAll(m_fd, message(kGetVersion, {})))
            stop();
    }
}

void focusFirstInBackground(const QList<qint32>& pids, QObject* context, std::function<void(bool focused)> done)
{
    // Outside sway, i3 and a Wayland session nobody is asked: the answer is known at once.
    if (!socketPath() && !WaylandSession::isWaylandSession()) {
        // This calls `done` at once on the caller's thread, so a caller must be ready for it
        // before this function returns.
        done(false);
        return;
    }
    WorkPool::inBackground(
        context, [pids] { return focusFirst(pids); }, std::move(done));
}

} // namespace CompositorFocus
