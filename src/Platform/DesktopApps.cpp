/*
 * Looks up and starts applications by desktop id, and shows a file in the file manager.
 * DesktopEntries resolves an id and builds its command line, while GIO answers which application
 * handles a MIME type. The file manager request goes over D-Bus without waiting for the reply; on
 * an error it falls back to open() on the containing folder.
 */
#include "Platform/DesktopApps.h"

#include "Platform/DesktopEntries.h"

// GLib's headers use "signals" as an identifier; Qt defines it as a macro.
#undef signals
#include <gio/gio.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <memory>

namespace DesktopApps {

namespace {

struct Unref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
using AppInfo = std::unique_ptr<GAppInfo, Unref>;

} // namespace

bool isInstalled(const QString& desktopId) { return DesktopEntries::find(desktopId).has_value(); }

bool open(const QString& desktopId, const QStringList& paths)
{
    const auto entry = DesktopEntries::find(desktopId);
    if (!entry)
        return false;
    const QStringList command = DesktopEntries::command(*entry, paths);
    // The empty check comes first because first() needs an element; the rest of the list becomes
    // the program's arguments.
    return !command.isEmpty() && QProcess::startDetached(command.first(), command.mid(1));
}

QString defaultFor(const QString& mimeType)
{
    AppInfo app(g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE));
    const char* id = app ? g_app_info_get_id(app.get()) : nullptr;
    if (!id)
        return {};
    // The id belongs to app, so it is copied before app is released; "viewer.desktop" then becomes
    // "viewer".
    QString name = QString::fromUtf8(id);
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    return name;
}

void showInFileManager(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // The watcher has no parent, so it deletes itself once the reply or error has arrived.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, folder] {
        // No file manager answers: open the folder with the default folder handler.
        if (watcher->isError())
            open(defaultFor(QStringLiteral("inode/directory")), {folder});
        watcher->deleteLater();
    });
}

} // namespace DesktopApps
