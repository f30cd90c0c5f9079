/*
 * Asks the desktop's file manager over the session bus to show the files, and falls back to
 * opening their folder. The folder is worked out before the call, so a missing bus connection and
 * an error reply both open the same place. The call is asynchronous, so the caller doesn't wait
 * for an answer.
 */
#include "Platform/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace FileManager {

void reveal(const QString& path) { reveal(QStringList{path}); }

void reveal(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(paths.front()).absolutePath());
    QStringList uris;
    for (const QString& path : paths)
        uris << QUrl::fromLocalFile(path).toString();
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    // ShowItems takes the list of URIs and then a startup id, left empty here.
    call << uris << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder] {
        if (watcher->isError())
            QDesktopServices::openUrl(folder);
        watcher->deleteLater();
    });
}

} // namespace FileManager
