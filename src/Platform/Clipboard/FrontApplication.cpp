/*
 * Names the application whose window is active. The window's identifiers come from the Wayland
 * compositor where it reports windows, otherwise from the X server, and are compared with the
 * installed desktop entries that GIO lists. Results are kept for the life of the process in a
 * table without a lock, so the lookup must not run on two threads at once.
 */
#include "Platform/Clipboard/FrontApplication.h"

#include "Platform/Wayland/WaylandDesktop.h"
#include "Platform/X11/X11.h"
#include "Platform/X11/X11Ewmh.h"

// GLib's headers use "signals" as an identifier; Qt defines it as a macro.
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <QHash>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>

namespace FrontApplication {

// WM_CLASS: "instance\0class\0".
std::optional<std::pair<QString, QString>> windowClass(uint32_t window)
{
    xcb_connection_t* c = X11::connection();
    if (!c || !window)
        return std::nullopt;
    // The length is counted in units of four bytes, so at most 1024 bytes are read.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
    std::optional<std::pair<QString, QString>> out;
    // A window without the property still gets a reply, but with format 0, so it ends up as none.
    if (reply && reply->format == 8) {
        const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        // The closing zero byte yields an empty third part, hence the test for at least two.
        const QList<QByteArray> parts = bytes.split('\0');
        if (parts.size() >= 2)
            out = std::pair(QString::fromLocal8Bit(parts[0]), QString::fromLocal8Bit(parts[1]));
    }
    std::free(reply);
    return out;
}

namespace {

QList<Desktop> installed()
{
    QList<Desktop> apps;
    GList* all = g_app_info_get_all();
    for (GList* it = all; it; it = it->next) {
        auto* info = G_APP_INFO(it->data);
        const char* id = g_app_info_get_id(info);
        const char* name = g_app_info_get_name(info);
        // Only desktop entries have a StartupWMClass. A null pointer becomes an empty string,
        // which `same` never matches.
        const char* wmClass
            = G_IS_DESKTOP_APP_INFO(info) ? g_desktop_app_info_get_startup_wm_class(G_DESKTOP_APP_INFO(info)) : nullptr;
        if (id && name)
            apps << Desktop{QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(wmClass)};
    }
    // The id and name strings belong to the entries, so they are copied into `apps` before the
    // entries are released here.
    g_list_free_full(all, g_object_unref);
    return apps;
}

bool same(const QString& a, const QString& b) { return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

std::optional<QString> match(const QString& instance, const QString& windowClass, const QList<Desktop>& apps)
{
    // This pass covers every application before any id is looked at, so a declared StartupWMClass
    // late in the list beats a matching id early in it.
    for (const Desktop& app : apps)
        if (same(app.startupWMClass, windowClass) || same(app.startupWMClass, instance))
            return app.name;
    for (const Desktop& app : apps) {
        QString stem = app.id;
        if (stem.endsWith(QLatin1String(".desktop")))
            stem.chop(8);
        // For "org.gnome.Terminal.desktop" the stem is "org.gnome.Terminal" and the last part
        // "Terminal", so a window class of "terminal" matches. An id without dots gives the same
        // text twice.
        const QString last = stem.section(QLatin1Char('.'), -1);
        for (const QString& key : {stem, last})
            if (same(key, windowClass) || same(key, instance))
                return app.name;
    }
    if (!windowClass.isEmpty())
        return windowClass;
    return std::nullopt;
}

std::optional<QString> name()
{
    // A Wayland compositor that tells the active window names it by its application id (or, for
    // an X window, its class), whichever window has focus; the X server sees only its own.
    std::optional<std::pair<QString, QString>> wm;
    if (WaylandDesktop* desktop = WaylandDesktop::shared(); desktop && desktop->hasToplevels()) {
        // Without an active id the answer is none; the X server isn't asked instead, as it could
        // name a window that isn't in front.
        const auto id = desktop->activeAppId();
        if (id)
            wm = std::pair(*id, *id);
    } else {
        wm = windowClass(X11Ewmh::activeWindow());
    }
    if (!wm)
        return std::nullopt;
    // The list of installed applications is read once per window class.
    static QHash<QString, std::optional<QString>> known;
    // The line break keeps the two parts apart: without it, "a" with "bc" and "ab" with "c" would
    // share a key.
    const QString key = wm->first + QLatin1Char('\n') + wm->second;
    const auto found = known.constFind(key);
    // Tested by presence, not by value, since a stored none is an answer too and spares another
    // reading of the installed applications.
    if (found != known.cend())
        return *found;
    const auto result = match(wm->first, wm->second, installed());
    known.insert(key, result);
    return result;
}

} // namespace FrontApplication
