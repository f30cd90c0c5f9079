/*
 * Opens the picture read-only and passes its descriptor to the desktop portal over the session
 * bus, without waiting for the answer. A file that can't be opened, a missing bus and an error
 * reply all end in the file manager showing the path instead.
 */
#include "Editor/ShotShare.h"

#include "Platform/Files/FileManager.h"
#include "Platform/Portal/PortalRequest.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

namespace ShotShare {

void share(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The descriptor may be open while the bus is missing, and this early return skips the close
    // further down.
    if (fd < 0 || !bus.isConnected()) {
        if (fd >= 0)
            ::close(fd);
        FileManager::reveal(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(PortalRequest::service(), PortalRequest::objectPath(),
                                                       QStringLiteral("org.freedesktop.portal.OpenURI"),
                                                       QStringLiteral("OpenFile"));
    // The portal asks which application gets the file, as a share sheet would.
    const QVariantMap options{{QStringLiteral("ask"), true}};
    call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(fd)) << options;
    ::close(fd); // the descriptor object holds its own copy
    // The watcher has no parent, so it deletes itself once the reply has been handled.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, path] {
        if (watcher->isError())
            FileManager::reveal(path);
        watcher->deleteLater();
    });
}

} // namespace ShotShare
