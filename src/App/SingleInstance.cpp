#include "App/SingleInstance.h"

#include "Support/AtomicFile.h"
#include "Support/Log.h"
#include "Support/Paths.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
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

// Whether the lock is another app's that still runs, rather than one left behind that QLockFile
// couldn't remove (its folder is read-only). A lock taken on another machine sharing this home
// counts as held: its process can't be seen from here.
bool heldByLiveApp(const QLockFile& lock)
{
    qint64 pid = 0;
    QString host, application;
    if (!lock.getLockInfo(&pid, &host, &application))
        return QFileInfo::exists(lockPath()); // it may have been let go a moment ago
    if (host != QSysInfo::machineHostName())
        return true;
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Why nothing can be written in `folder`, found by writing there: the lock file's own error
// says no more than "permission" or "unknown".
QString whyUnwritable(const QString& folder)
{
    if (!QFileInfo(folder).isDir() && ::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        return QStringLiteral("its folder %1 can't be made: %2").arg(folder, AtomicFile::reason(errno));
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.app.lock.probe"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return AtomicFile::reason(errno);
    const char byte = 0;
    const bool written = ::write(fd, &byte, 1) == 1;
    const int error = errno;
    ::close(fd);
    ::unlink(probe.constData());
    return written ? QStringLiteral("it couldn't be written") : AtomicFile::reason(error);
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
    Q_SCRIPTABLE void Open(const QString& url)
    {
        const QUrl parsed(url, QUrl::StrictMode);
        if (!isOurUrl(parsed))
            return;
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner, parsed] { Q_EMIT owner->urlReceived(parsed); }, Qt::QueuedConnection);
    }

private:
    SingleInstance* m_owner;
};

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
    , m_lock(lockPath())
{
    // Never stale by age: a lock is stale only when the process that took it is gone.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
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
    if (m_lock.tryLock(0))
        return true;
    if (m_lock.error() == QLockFile::LockFailedError && heldByLiveApp(m_lock))
        return false;
    m_failure = QStringLiteral("couldn't take the lock file %1: %2").arg(lockPath(), whyUnwritable(QFileInfo(lockPath()).path()));
    if (m_lock.error() == QLockFile::LockFailedError)
        m_failure += QStringLiteral(" (a lock left by an app that has ended can't be removed)");
    return false;
}

void SingleInstance::release() { m_lock.unlock(); }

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
    // The running app may be between taking the lock and answering on the bus, or the name may be
    // passing from an app that is quitting to the one that replaced it: ask again for a while.
    const QDeadlineTimer deadline(5000);
    for (;;) {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ErrorMessage)
            return true;
        const QDBusError::ErrorType error = QDBusError(reply).type();
        const bool notThereYet = error == QDBusError::ServiceUnknown || error == QDBusError::UnknownObject
            || error == QDBusError::UnknownMethod || error == QDBusError::UnknownInterface;
        if (!notThereYet || deadline.hasExpired()) {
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
