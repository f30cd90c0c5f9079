#include "App/SingleInstance.h"

#include "Support/Log.h"
#include "Support/Paths.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

namespace {

bool isOurUrl(const QUrl& url) { return url.isValid() && url.scheme() == QLatin1String("halvane"); }

} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
    , m_lock(Paths::root() + QStringLiteral("/app.lock"))
{
    // Never stale by age: a lock is stale only when the process that took it is gone.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::acquire() { return m_lock.tryLock(0); }

void SingleInstance::release() { m_lock.unlock(); }

void SingleInstance::listen()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Log::line(QStringLiteral("no session bus: links from other programs won't reach this app"));
        return;
    }
    if (!bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots)) {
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

std::optional<QUrl> SingleInstance::urlArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments.at(i), QUrl::StrictMode);
        if (isOurUrl(url))
            return url;
    }
    return std::nullopt;
}

void SingleInstance::Open(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (isOurUrl(parsed))
        Q_EMIT urlReceived(parsed);
}
