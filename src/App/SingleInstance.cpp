#include "App/SingleInstance.h"

#include "Support/AtomicFile.h"
#include "Support/Log.h"
#include "Support/Paths.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isOurUrl(const QUrl& url) { return url.isValid() && url.scheme() == QLatin1String("halvane"); }

// The app's own connection for the links. The shared session connection, made on the UI thread,
// delivers nothing until the UI thread's event loop first runs; this one delivers at once.
const QString linkConnection = QStringLiteral("halvane-links");

// A link as typed, with what a terminal or a log would take as more than text (control
// characters, blanks, bytes outside ASCII) percent-encoded.
QString printable(const QString& link)
{
    QString out;
    for (const char c : link.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        out += byte <= 0x20 || byte >= 0x7f ? QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper() : QString(QLatin1Char(c));
    }
    return out;
}

QString lockPath() { return Paths::root() + QStringLiteral("/app.lock"); }

// How long a link waits for an app that holds the lock to answer on the bus: as long as a plain
// launch waits for the app it finds starting.
constexpr int linkWaitMs = 30000;

// What the lock file says of its holder, in the form Qt's own lock files have, so that an
// earlier release launched beside this one reads it as held by a live app.
QByteArray lockContents()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n'
        + QFileInfo(Paths::executablePath()).fileName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

bool writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Whether `fd` is still the file the lock's name points at: an app letting its lock go removes
// the file while it still holds it, so a launch that opened it a moment before then holds a
// lock on a file nobody else can find.
bool stillNamed(int fd, const QByteArray& path)
{
    struct stat held { };
    struct stat named { };
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino;
}

// Whether a live app holds the lock on a file this launch can't open for writing (the disk
// turned read-only under it).
bool heldElsewhere(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// What the user does about a lock file that can't be written for `error`, in one sentence, with
// the data folder named: the reason alone leaves them to guess.
QString whatToDo(int error)
{
    const QString folder = Paths::root();
    switch (error) {
    case EROFS:
        return QStringLiteral("Make the disk that holds %1 writable (mount it read-write), then start again.").arg(folder);
    case ENOSPC:
        return QStringLiteral("Free some space on the disk that holds %1, then start again.").arg(folder);
    case EDQUOT:
        return QStringLiteral("Free some of your disk quota where %1 is, or ask for more, then start again.").arg(folder);
    case EACCES:
    case EPERM:
        return QStringLiteral("Give yourself write permission on %1 (chmod u+w), then start again.").arg(folder);
    case EIO:
        return QStringLiteral("Check the disk that holds %1 for errors, then start again.").arg(folder);
    default:
        return QStringLiteral("Make %1 a folder you can write in, then start again.").arg(folder);
    }
}

struct Unwritable {
    QString why;
    int error = 0;
};

// Why nothing can be written in `folder`, found by writing there: the lock file's own error
// can't tell a missing folder that can't be made from a read-only disk.
Unwritable whyUnwritable(const QString& folder)
{
    if (!QFileInfo(folder).isDir() && ::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
        const int error = errno;
        return {QStringLiteral("its folder %1 can't be made: %2").arg(folder, AtomicFile::reason(error)), error};
    }
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.app.lock.probe"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        return {AtomicFile::reason(error), error};
    }
    const char byte = 0;
    const bool written = ::write(fd, &byte, 1) == 1;
    const int error = errno;
    ::close(fd);
    ::unlink(probe.constData());
    return written ? Unwritable{QStringLiteral("it couldn't be written"), 0} : Unwritable{AtomicFile::reason(error), error};
}

// What stands at the lock's name in place of a lock file of the user's, in one sentence that
// says what to do; nothing when it is a plain file of the user's (or nothing at all).
std::optional<QString> whatStands(const QByteArray& name, int openError)
{
    const QString path = QFile::decodeName(name);
    struct stat st { };
    if (::lstat(name.constData(), &st) != 0)
        return std::nullopt;
    if (st.st_uid != ::geteuid()) {
        return QStringLiteral("the lock file %1 belongs to %2, not to you: remove it, then start again").arg(path, Paths::ownerName(st.st_uid));
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is a folder where Halvane keeps its lock file: move it away, then start again").arg(path);
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return QStringLiteral("%1 isn't a plain file, where Halvane keeps its lock file: remove it, then start again").arg(path);
    if (openError == EACCES)
        return QStringLiteral("the lock file %1 can't be written even by you: remove it, then start again").arg(path);
    return std::nullopt;
}

enum class Replaced { Done,
                      HeldElsewhere };

// Puts right what stands at the lock's name when it is the user's to put right, after an open
// failed with `openError`: a link (followed by nothing, written through by nothing) goes, and a
// plain file of the user's that the user can't write gets its bits back.
std::optional<Replaced> replaceable(const QByteArray& name, int openError)
{
    struct stat st { };
    if (::lstat(name.constData(), &st) != 0 || st.st_uid != ::geteuid())
        return std::nullopt;
    if (S_ISLNK(st.st_mode) && openError == ELOOP) {
        // An earlier release followed such a link: its app may hold the lock on the file at the
        // other end, and then it runs.
        if (heldElsewhere(name))
            return Replaced::HeldElsewhere;
        if (::unlink(name.constData()) != 0)
            return std::nullopt;
        Log::line(QStringLiteral("the lock file %1 was a link; it is a file of its own again").arg(QFile::decodeName(name)));
        return Replaced::Done;
    }
    if (S_ISREG(st.st_mode) && openError == EACCES && (st.st_mode & 0600) != 0600) {
        if (::chmod(name.constData(), 0600) != 0)
            return std::nullopt;
        return Replaced::Done;
    }
    return std::nullopt;
}

} // namespace

// The object a later launch calls over D-Bus. It lives on the bus thread and only queues the
// link for the app, so the call is answered without waiting for the UI thread.
class SingleInstanceReceiver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.halvane.Halvane")

public:
    explicit SingleInstanceReceiver(SingleInstance* owner)
        : m_owner(owner)
    {
    }

public Q_SLOTS:
    Q_SCRIPTABLE void Open(const QString& url) { Open(url, {}); }
    // With the launch's platform data, as GApplication names it: "desktop-startup-id", the token
    // the desktop gave the launch, which the window the link opens uses to take the keys.
    Q_SCRIPTABLE void Open(const QString& url, const QVariantMap& platformData)
    {
        const QUrl parsed(url, QUrl::StrictMode);
        if (!isOurUrl(parsed))
            return;
        const QByteArray startupId = platformData.value(QStringLiteral("desktop-startup-id")).toByteArray();
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner, parsed, startupId] { Q_EMIT owner->urlReceived(parsed, startupId); },
            Qt::QueuedConnection);
    }

private:
    SingleInstance* m_owner;
};

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance()
{
    release();
    if (!m_busThread)
        return;
    // The thread first, so no call is still handing a link to this object as it goes.
    m_busThread->quit();
    m_busThread->wait();
    QDBusConnection::disconnectFromBus(linkConnection);
}

bool SingleInstance::acquire()
{
    m_failure.clear();
    if (m_lock >= 0)
        return true;
    const QString path = lockPath();
    const QByteArray name = QFile::encodeName(path);
    // Whatever the file holds is no proof that anyone runs: only the kernel's lock on it is, and
    // the kernel lets it go with the process that took it. Two launches at once both open the
    // file, and only one of them gets the lock. Never through a link: what it points at (a
    // user's notes) isn't ours to write.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            if (const auto fixed = replaceable(name, error)) {
                if (*fixed == Replaced::HeldElsewhere)
                    return false;
                continue;
            }
            if (heldElsewhere(name))
                return false;
            if (const auto what = whatStands(name, error)) {
                m_failure = *what;
                return false;
            }
            const Unwritable unwritable = whyUnwritable(QFileInfo(path).path());
            m_failure = QStringLiteral("couldn't take the lock file %1: %2").arg(path, unwritable.why);
            if (QFileInfo::exists(path))
                m_failure += QStringLiteral(" (a lock left by an app that has ended can't be written over)");
            m_failure += QStringLiteral(". ") + whatToDo(unwritable.error ? unwritable.error : error);
            return false;
        }
        struct stat st { };
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            ::close(fd);
            m_failure = whatStands(name, 0).value_or(QStringLiteral("couldn't take the lock file %1: it changed as it was opened").arg(path));
            return false;
        }
        // A file system without such locks (some network shares) leaves the file as the only
        // sign, and the launch goes on rather than never starting.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            return false;
        }
        if (!stillNamed(fd, name)) {
            ::close(fd);
            continue; // let go and removed meanwhile: the next open finds the name free again
        }
        if (!writeContents(fd, path))
            return false;
        m_lock = fd;
        return true;
    }
    m_failure = QStringLiteral("couldn't take the lock file %1: something keeps replacing it").arg(path);
    return false;
}

bool SingleInstance::writeContents(int fd, const QString& path)
{
    const QByteArray contents = lockContents();
    if (::ftruncate(fd, 0) != 0 || !writeAll(fd, contents)) {
        const int error = errno;
        ::unlink(QFile::encodeName(path).constData());
        ::close(fd);
        m_failure = QStringLiteral("couldn't take the lock file %1: %2. ").arg(path, AtomicFile::reason(error)) + whatToDo(error);
        return false;
    }
    ::fdatasync(fd);
    return true;
}

bool SingleInstance::adopt(int fd)
{
    m_failure.clear();
    if (m_lock >= 0 || fd < 0)
        return false;
    const QByteArray name = QFile::encodeName(lockPath());
    struct stat st { };
    // Ours only when it is the lock file by its name and this process already holds its lock (a
    // lock taken again on the same open file is granted; another's is refused).
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !stillNamed(fd, name) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (!writeContents(fd, lockPath()))
        return false;
    m_lock = fd;
    return true;
}

int SingleInstance::takeLock()
{
    const int fd = m_lock;
    m_lock = -1;
    return fd;
}

void SingleInstance::release()
{
    if (m_lock < 0)
        return;
    // Removed while still held, so a launch that opened it meanwhile sees that it is gone.
    ::unlink(QFile::encodeName(lockPath()).constData());
    ::close(m_lock);
    m_lock = -1;
}

void SingleInstance::listen()
{
    if (m_busThread)
        return;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, linkConnection);
    if (!bus.isConnected()) {
        Log::line(QStringLiteral("no session bus: links from other programs won't reach this app"));
        QDBusConnection::disconnectFromBus(linkConnection);
        return;
    }
    m_busThread = std::make_unique<QThread>();
    m_busThread->setObjectName(QStringLiteral("links"));
    auto* receiver = new SingleInstanceReceiver(this);
    receiver->moveToThread(m_busThread.get());
    // The receiver ends with the thread, on the thread.
    connect(m_busThread.get(), &QThread::finished, receiver, &QObject::deleteLater);
    m_busThread->start();
    if (!bus.registerObject(QString::fromLatin1(objectPath), receiver, QDBusConnection::ExportScriptableSlots)) {
        Log::line(QStringLiteral("couldn't publish io.halvane.Halvane on the session bus: ") + bus.lastError().message());
        return;
    }
    // The lock file already makes this the only app; the name may still belong to one that is
    // quitting (its bus connection closes a moment after its lock is gone), so wait in line for it
    // instead of giving up: the bus hands it over as soon as the old owner leaves.
    const auto reply = bus.interface()->registerService(QString::fromLatin1(service), QDBusConnectionInterface::QueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        Log::line(QStringLiteral("couldn't publish io.halvane.Halvane on the session bus: ") + reply.error().message());
}

bool SingleInstance::forward(const std::optional<QUrl>& url) const
{
    if (!url) {
        Log::line(QStringLiteral("already running"));
        return true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(objectPath),
                                                       QString::fromLatin1(service), QStringLiteral("Open"));
    // Still percent-encoded, as the link was given: a decoded space would make it invalid on the
    // other side, and a decoded "%25" would be decoded a second time there.
    call << url->toString(QUrl::FullyEncoded);
    // The token of a launch the desktop started (a hot key's shortcut), for the app to take the
    // keys with.
    const QByteArray startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID", qEnvironmentVariable("XDG_ACTIVATION_TOKEN")).toUtf8();
    if (!startupId.isEmpty())
        call << QVariantMap{{QStringLiteral("desktop-startup-id"), startupId}};
    // The running app may be between taking the lock and answering on the bus (a start loads the
    // whole interface first, which a busy machine, or a log-in starting everything at once, makes
    // take many seconds), or the name may be passing from an app that is quitting to the one that
    // replaced it: ask again while a live app holds the lock, and for a moment more without one.
    const QByteArray lock = QFile::encodeName(lockPath());
    const QDeadlineTimer starting(linkWaitMs);
    QDeadlineTimer passing(5000);
    for (;;) {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ErrorMessage)
            return true;
        const QDBusError::ErrorType error = QDBusError(reply).type();
        // An app from before the platform data takes the link alone.
        if (error == QDBusError::UnknownMethod && call.arguments().size() > 1) {
            call.setArguments({call.arguments().constFirst()});
            continue;
        }
        // The call reached the app, which hasn't said so in time: it acts on the link once it
        // gets to it, so saying that it failed would have the user try again, and act twice.
        if (error == QDBusError::NoReply || error == QDBusError::Timeout) {
            Log::line(QStringLiteral("handed the link to the running app, not yet confirmed: ") + reply.errorMessage());
            return true;
        }
        const bool notThereYet = error == QDBusError::ServiceUnknown || error == QDBusError::UnknownObject
            || error == QDBusError::UnknownMethod || error == QDBusError::UnknownInterface;
        if (notThereYet && heldElsewhere(lock) && !starting.hasExpired())
            passing.setRemainingTime(5000);
        if (!notThereYet || passing.hasExpired()) {
            Log::line(QStringLiteral("couldn't hand the link to the running app: ") + reply.errorMessage());
            return false;
        }
        QThread::msleep(100);
    }
}

std::optional<QString> SingleInstance::invalidLink(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.startsWith(QLatin1String("halvane:"), Qt::CaseInsensitive) && !isOurUrl(QUrl(argument, QUrl::StrictMode)))
            return printable(argument);
    }
    return std::nullopt;
}

std::optional<QUrl> SingleInstance::urlArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments.at(i), QUrl::StrictMode);
        if (isOurUrl(url))
            return url;
    }
    return std::nullopt;
}

#include "SingleInstance.moc"
