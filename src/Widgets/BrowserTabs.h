#pragma once

#include <QList>
#include <QString>

#include <expected>
#include <optional>

// What a capture of browser tabs into Later needs of the desktop: the browser in front, the tabs
// of its front window, and closing the ones saved. No browser on Linux lets another program read
// its tabs, so the system's layer answers that it can't; the capture logic stays whole for a
// layer that can.
class BrowserTabs {
public:
    struct Tab {
        QString url;
        QString title;
        bool operator==(const Tab&) const = default;
    };

    virtual ~BrowserTabs() = default;

    // Whether any browser's tabs can be read on this system.
    virtual bool canReadTabs() const = 0;
    // The display name of the browser to capture from; none when no supported browser runs.
    virtual std::optional<QString> target() const = 0;
    // The active tab of `browser`'s front window, or with `all` every tab of it, in the
    // browser's order; a failure carries the message shown to the user. Called on a worker
    // thread: it may block.
    virtual std::expected<QList<Tab>, QString> readTabs(const QString& browser, bool all) = 0;
    // Closes these tabs, read before from `browser`. Called on a worker thread.
    virtual void closeTabs(const QString& browser, const QList<Tab>& tabs) = 0;

    // This system's layer.
    static BrowserTabs& system();
};
