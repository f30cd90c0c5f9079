/*
 * Backs the Later settings pane with a few read-only values and two actions. The browser-tab
 * ability is asked once at construction, while the subtitle is rebuilt on each read and announced
 * when the notch's held keys change. A shared tick started in the constructor drives poll, which
 * compares the current reminders access with the cached one and signals a difference.
 */
#include "Settings/LaterPaneModel.h"

#include "Notch/NotchModel.h"
#include "Platform/Files/FileManager.h"
#include "Settings/PaneHost.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Widgets/BrowserTabs.h"
#include "Widgets/LaterFile.h"

LaterPaneModel::LaterPaneModel(BrowserTabs& tabs, Defaults& defaults, PaneHost* host, NotchModel* notch, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_host(host)
    , m_notch(notch)
    , m_showCloseTabs(tabs.canReadTabs())
    , m_access(currentAccess())
{
    if (m_notch)
        connect(m_notch, &NotchModel::heldKeysChanged, this, &LaterPaneModel::closeTabsSubtitleChanged);
    // On the shared tick: the open settings window wakes the loop no more often than the app.
    m_poll.start();
}

QString LaterPaneModel::storedIn()
{
    QString path = LaterFile::path();
    const QString home = Paths::home();
    // The slash in the prefix test keeps a sibling folder out: with home /home/ann, /home/ann/x
    // becomes ~/x but /home/ann2/x stays whole. An empty home would match any absolute path, hence
    // the first check.
    if (!home.isEmpty() && (path == home || path.startsWith(home + QLatin1Char('/'))))
        path.replace(0, home.size(), QStringLiteral("~"));
    return path;
}

QString LaterPaneModel::closeTabsSubtitle() const { return closeTabsSubtitle(m_notch && m_notch->laterKeyHeld()); }

QString LaterPaneModel::closeTabsSubtitle(bool laterKeyHeld)
{
    return laterKeyHeld ? QStringLiteral("Ctrl+Alt+L and “From browser” move tabs into Later instead of copying them")
                        : QStringLiteral("“From browser” moves tabs into Later instead of copying them");
}

LaterPaneModel::Trailing LaterPaneModel::trailingFor(Access access)
{
    switch (access) {
    case Access::fullAccess: return Trailing::allowed;
    case Access::restricted:
    case Access::denied: return Trailing::openPrivacySettings;
    case Access::writeOnly:
    case Access::notDetermined: break;
    }
    // Both undecided and write-only access end here, so write-only still offers the button that
    // asks.
    return Trailing::allow;
}

void LaterPaneModel::showStoredIn() const { FileManager::reveal(LaterFile::path()); }

void LaterPaneModel::requestAccess()
{
    if (m_host)
        m_host->requestRemindersAccess();
    // Polls at once so that an access already changed by the request shows without waiting for the
    // next tick.
    poll();
}

void LaterPaneModel::poll()
{
    const Access now = currentAccess();
    if (now == m_access)
        return;
    // Stored before the signal because both properties bound to it read m_access.
    m_access = now;
    emit accessChanged();
}
