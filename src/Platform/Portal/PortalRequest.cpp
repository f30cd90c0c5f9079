#include "Platform/Portal/PortalRequest.h"

#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QUuid>

namespace {
// A portal answers the call itself at once with the request's handle; the user's part comes
// later as the Response. One that hasn't answered by then (still starting its backends, or
// stuck) counts as refusing, so the caller's fallback runs while the user still waits for it.
constexpr int replyTimeoutMs = 3000;
// Asking what the portal offers holds up the start: a portal that doesn't answer by then offers
// nothing.
constexpr int askTimeoutMs = 2000;
} // namespace

const QString& PortalRequest::service()
{
    static const QString name = QStringLiteral("org.freedesktop.portal.Desktop");
    return name;
}

const QString& PortalRequest::objectPath()
{
    static const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    return path;
}

bool PortalRequest::present()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service()).value();
}

QVariantMap PortalRequest::properties(const QString& interface)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {};
    QDBusMessage ask = QDBusMessage::createMethodCall(service(), objectPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("GetAll"));
    ask << interface;
    const QDBusMessage reply = bus.call(ask, QDBus::Block, askTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    QVariantMap out;
    reply.arguments().constFirst().value<QDBusArgument>() >> out;
    return out;
}

QString PortalRequest::sessionHandle(const QVariantMap& results)
{
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    return handle.canConvert<QDBusObjectPath>() && handle.typeId() != QMetaType::QString ? handle.value<QDBusObjectPath>().path()
                                                                                         : handle.toString();
}

PortalRequest::PortalRequest(QObject* context, Answer answer)
    : QObject(context)
    , m_answer(std::move(answer))
{
}

void PortalRequest::call(const QString& interface, const QString& method, QVariantMap options, QObject* context,
                         Answer answer)
{
    call(interface, method, QVariantList{QString()}, std::move(options), context, std::move(answer));
}

void PortalRequest::call(const QString& interface, const QString& method, const QVariantList& arguments,
                         QVariantMap options, QObject* context, Answer answer)
{
    auto* request = new PortalRequest(context, std::move(answer));
    const QString token = QStringLiteral("halvane") + QUuid::createUuid().toString(QUuid::Id128);
    options.insert(QStringLiteral("handle_token"), token);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The request's object path follows from our name and the token, so we listen before calling
    // and no answer can slip past.
    const QString sender = bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    bus.connect(service(), requestPath, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                request, SLOT(response(uint, QVariantMap)));
    QDBusMessage message = QDBusMessage::createMethodCall(service(), objectPath(), interface, method);
    for (const QVariant& argument : arguments)
        message << argument;
    message << options;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, replyTimeoutMs), request);
    connect(watcher, &QDBusPendingCallWatcher::finished, request, [request, watcher] {
        watcher->deleteLater();
        if (watcher->isError())
            request->finish(2, {});
    });
}

void PortalRequest::response(uint code, const QVariantMap& results) { finish(code, results); }

void PortalRequest::finish(uint code, const QVariantMap& results)
{
    if (m_answer)
        std::exchange(m_answer, nullptr)(code, results);
    deleteLater();
}
