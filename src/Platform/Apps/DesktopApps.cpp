/*
 * Finds and launches applications through GIO, which identifies them by desktop file id. Each
 * GAppInfo obtained here is held by a smart pointer that drops its reference, so the early returns
 * release it too.
 */
#include "Platform/Apps/DesktopApps.h"

// GLib's headers use "signals" as an identifier; Qt defines it as a macro.
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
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

AppInfo lookup(const QString& desktopId)
{
    // An id is a bare file name such as "code.desktop"; a path or an empty string is turned down
    // before GIO sees it.
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')))
        return AppInfo();
    return AppInfo(G_APP_INFO(g_desktop_app_info_new(desktopId.toUtf8().constData())));
}

bool launch(GAppInfo* app, const QStringList& paths)
{
    // The list owns its GFile objects, so they are released after the launch, whether or not it
    // worked.
    GList* files = nullptr;
    for (const QString& path : paths)
        files = g_list_append(files, g_file_new_for_path(QFile::encodeName(path).constData()));
    GError* error = nullptr;
    const bool ok = g_app_info_launch(app, files, nullptr, &error);
    g_list_free_full(files, g_object_unref);
    if (error)
        g_error_free(error);
    return ok;
}

} // namespace

bool isInstalled(const QString& desktopId) { return bool(lookup(desktopId)); }

bool open(const QString& desktopId, const QStringList& paths)
{
    const AppInfo app = lookup(desktopId);
    return app && launch(app.get(), paths);
}

QString defaultFor(const QString& mimeType)
{
    AppInfo app(g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE));
    if (!app)
        return {};
    // The string belongs to the app info, so it is copied before app goes out of scope.
    const char* id = g_app_info_get_id(app.get());
    return id ? QString::fromUtf8(id) : QString();
}

} // namespace DesktopApps
