/*
 * Links three sources: the X11 window list, the AppIds table and the installed desktop files.
 * Lookups of running windows start from windows(), which is asked afresh on each call and can be
 * overridden, and match by window class, process id or window id. Where a bundle id has to lead to
 * an installed application, entryFor() does the translation. Activation and launching are handed
 * on to the X11, compositor and desktop layers.
 */
#include "Platform/Apps/AppWindows.h"

#include "Platform/Apps/AppIds.h"
#include "Platform/Compositors/CompositorFocus.h"
#include "Platform/Apps/DesktopEntries.h"
#include "Platform/System/Processes.h"
#include "Platform/X11/X11Ewmh.h"

#include <QFileInfo>
#include "Platform/Apps/DesktopApps.h"

namespace {

// A listed application tries its desktop ids in order, so com.microsoft.VSCode looks for code,
// code-oss, then codium. An unlisted id is taken as a desktop id itself. A listed one with no
// desktop ids, such as iTerm, finds nothing.
std::optional<DesktopEntries::Entry> entryFor(const QString& bundleId)
{
    const auto app = AppIds::forBundle(bundleId);
    const QStringList ids = app ? app->desktopIds : QStringList{bundleId};
    for (const QString& id : ids)
        if (auto entry = DesktopEntries::find(id))
            return entry;
    return std::nullopt;
}

bool matches(const AppWindows::Window& w, const QString& bundleId)
{
    // A table row that claims the window settles the answer; the desktop file's class counts only
    // for windows no row claims.
    const auto app = AppIds::forWindowClass(w.instance, w.className);
    if (app)
        return app->bundleId == bundleId;
    const auto entry = entryFor(bundleId);
    // An empty class in the desktop file would equal a window's empty string, hence the check.
    return entry && !entry->wmClass.isEmpty()
        && (entry->wmClass.compare(w.className, Qt::CaseInsensitive) == 0
            || entry->wmClass.compare(w.instance, Qt::CaseInsensitive) == 0);
}

} // namespace

QList<AppWindows::Window> AppWindows::windows() const
{
    QList<Window> out;
    for (const X11Ewmh::ClientWindow& w : X11Ewmh::clientWindows())
        out.append({w.id, w.pid, w.instance, w.className});
    return out;
}

void AppWindows::activate(quint32 window) const { X11Ewmh::activate(window); }

void AppWindows::bringForward(const QList<qint32>& pids, QObject* context, std::function<void(bool brought)> done) const
{
    CompositorFocus::focusFirstInBackground(pids, context, std::move(done));
}

bool AppWindows::isInstalled(const QString& bundleId) const { return entryFor(bundleId).has_value(); }

std::optional<QString> AppWindows::installedName(const QString& bundleId) const
{
    const auto entry = entryFor(bundleId);
    if (!entry)
        return std::nullopt;
    QString name = entry->name.isEmpty() ? entry->id : entry->name;
    return name.remove(QLatin1String(".app"));
}

QList<AppWindows::Window> AppWindows::running(const QString& bundleId) const
{
    QList<Window> found;
    const QList<Window> all = windows();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (matches(*it, bundleId))
            found.append(*it);
    return found;
}

AppWindows::App AppWindows::applicationOf(const Window& w) const
{
    if (const auto app = AppIds::forWindowClass(w.instance, w.className))
        return {app->bundleId, app->name};
    for (const DesktopEntries::Entry& entry : DesktopEntries::all())
        if (!entry.wmClass.isEmpty() && entry.wmClass.compare(w.className, Qt::CaseInsensitive) == 0)
            return {entry.id, entry.name};
    if (w.pid > 0)
        if (const auto entry = DesktopEntries::forExecutable(Processes::executablePath(w.pid)))
            return {entry->id, entry->name};
    // No bundle id marks an application that couldn't be identified; the class, if there is one,
    // still serves as its name.
    return {std::nullopt, w.className.isEmpty() ? std::nullopt : std::optional(w.className)};
}

std::optional<AppWindows::App> AppWindows::application(qint32 pid) const
{
    // Zero stands for a window that gives no process id, so letting it through could match an
    // unrelated window.
    if (pid <= 0)
        return std::nullopt;
    for (const Window& w : windows())
        if (w.pid == pid)
            return applicationOf(w);
    return std::nullopt;
}

QList<quint32> AppWindows::parents(quint32 window) const
{
    QList<quint32> out;
    for (const X11::Window w : X11Ewmh::parents(window))
        out.append(w);
    return out;
}

std::optional<AppWindows::Window> AppWindows::window(quint32 id) const
{
    // One snapshot serves the direct lookup and the parents. If only 0x30 is managed and 0x31 sits
    // inside it, asking for 0x31 returns the window 0x30.
    const QList<Window> all = windows();
    auto find = [&](quint32 wanted) -> std::optional<Window> {
        for (const Window& w : all)
            if (w.id == wanted)
                return w;
        return std::nullopt;
    };
    if (auto direct = find(id))
        return direct;
    for (const quint32 parent : parents(id))
        if (auto holder = find(parent))
            return holder;
    return std::nullopt;
}

std::optional<AppWindows::Window> AppWindows::firstWindowOf(const QList<qint32>& pids) const
{
    const QList<Window> all = windows();
    // The order of pids outranks stacking: for 7 then 9, a window of 7 wins even when one of 9 is
    // above it.
    for (const qint32 pid : pids)
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (it->pid == pid)
                return *it;
    return std::nullopt;
}

bool AppWindows::openWith(const QString& bundleId, const QString& path) const
{
    const auto entry = entryFor(bundleId);
    return entry && DesktopApps::open(entry->id + QStringLiteral(".desktop"), {path});
}

std::optional<quint32> AppWindows::x11Window(const QString& bundle)
{
    if (!bundle.startsWith(QLatin1String("x11:")))
        return std::nullopt;
    const QString text = bundle.mid(4).trimmed();
    bool ok = false;
    const quint32 id = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16)
                                                                                 : text.toUInt(&ok, 10);
    // "x11:0x1a" and "x11:26" both give 26. Zero, empty text and numbers beyond 32 bits give none.
    return ok && id ? std::optional(id) : std::nullopt;
}
