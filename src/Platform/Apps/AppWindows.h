#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Running and installed desktop applications, their windows and their activation: what the
// agent monitor needs to name a host application and bring a terminal forward. "Installed"
// is a desktop file (DesktopEntries); "running" is a managed window whose WM_CLASS the
// application table (AppIds) lists; activation is EWMH's _NET_ACTIVE_WINDOW. Main thread only.
// Without an X11 display nothing runs and nothing is activated.
class AppWindows {
public:
    struct Window {
        quint32 id = 0;
        qint32 pid = 0; // _NET_WM_PID; 0 when the window doesn't say
        QString instance; // WM_CLASS, first string
        QString className; // WM_CLASS, second string
        bool operator==(const Window&) const = default;
    };
    struct App {
        std::optional<QString> bundle;
        std::optional<QString> name;
        bool operator==(const App&) const = default;
    };

    virtual ~AppWindows() = default;

    // The windows the window manager manages, bottom to top. The X11 layer by default.
    virtual QList<Window> windows() const;
    // The windows that hold `window`, nearest first. The X11 layer by default.
    virtual QList<quint32> parents(quint32 window) const;
    // Asks the window manager to raise and focus `window`.
    virtual void activate(quint32 window) const;
    // Brings forward the window of the first of `pids` that has one, where the compositor lets a
    // client ask for that by process (sway, KWin): there an activation by window would only mark
    // an X window urgent. `done` learns on `context`'s thread, never once it is gone, whether a
    // window came forward; false at once where no compositor can be asked, as on X11.
    virtual void bringForward(const QList<qint32>& pids, QObject* context, std::function<void(bool brought)> done) const;

    // A desktop file of one of the application's desktop ids exists.
    bool isInstalled(const QString& bundleId) const;
    std::optional<QString> installedName(const QString& bundleId) const;
    // The application's windows, topmost first.
    QList<Window> running(const QString& bundleId) const;
    // The application that owns a window of process `pid`, if any.
    std::optional<App> application(qint32 pid) const;
    // The application a window belongs to: the table's row, else its desktop file, else its class.
    App applicationOf(const Window& window) const;
    // The managed window `id`, or the managed window that holds it.
    std::optional<Window> window(quint32 id) const;
    // The topmost window of the first of `pids` that has one.
    std::optional<Window> firstWindowOf(const QList<qint32>& pids) const;
    // Opens `path` with the installed application through its desktop file (DesktopApps);
    // false when it isn't installed or didn't start.
    virtual bool openWith(const QString& bundleId, const QString& path) const;

    // "x11:<window id>" (decimal or 0x-hex), as the hook script and the scan report a
    // terminal window; none for any other text.
    static std::optional<quint32> x11Window(const QString& bundle);
};
