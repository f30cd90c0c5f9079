#pragma once

#include "Support/SharedTick.h"

#include <QObject>
#include <QPointer>
#include <QString>

class BrowserTabs;
class Defaults;
class NotchModel;
class PaneHost;

// The Later pane: closing browser tabs after saving them (offered only where tabs can be read),
// where the Later list lives, and the reminders access, read again every 2 s while the pane
// shows.
class LaterPaneModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showCloseTabs READ showCloseTabs CONSTANT FINAL)
    // What closing the saved tabs applies to: the Later key named only while the app holds it.
    Q_PROPERTY(QString closeTabsSubtitle READ closeTabsSubtitle NOTIFY closeTabsSubtitleChanged FINAL)
    Q_PROPERTY(QString storedIn READ storedIn CONSTANT FINAL)
    Q_PROPERTY(Access access READ access NOTIFY accessChanged FINAL)
    Q_PROPERTY(Trailing remindersTrailing READ remindersTrailing NOTIFY accessChanged FINAL)

public:
    // The access to the reminder lists, in the words of the systems that ask for it.
    enum class Access { fullAccess,
                        writeOnly,
                        notDetermined,
                        restricted,
                        denied };
    Q_ENUM(Access)
    // What the reminders row offers for an access: a green "Allowed", a button to the privacy
    // settings, or a button that asks.
    enum class Trailing { allowed,
                          openPrivacySettings,
                          allow };
    Q_ENUM(Trailing)

    // `notch` tells which global keys the app holds; none is named without it.
    LaterPaneModel(BrowserTabs& tabs, Defaults& defaults, PaneHost* host, NotchModel* notch = nullptr,
                   QObject* parent = nullptr);

    bool showCloseTabs() const { return m_showCloseTabs; }
    QString closeTabsSubtitle() const;
    static QString closeTabsSubtitle(bool laterKeyHeld);
    // The Later list's file, the home folder written as "~".
    static QString storedIn();
    Access access() const { return m_access; }
    Trailing remindersTrailing() const { return trailingFor(m_access); }

    static Trailing trailingFor(Access access);
    // The calendar layer keeps the reminders in the user's own files: access is always granted.
    static Access currentAccess() { return Access::fullAccess; }

    Q_INVOKABLE void showStoredIn() const;
    // The reminders row's button: asks the running application for access.
    Q_INVOKABLE void requestAccess();

signals:
    void accessChanged();
    void closeTabsSubtitleChanged();

private:
    void poll();

    Defaults& m_defaults;
    PaneHost* m_host;
    QPointer<NotchModel> m_notch;
    bool m_showCloseTabs;
    Access m_access;
    TickRide m_poll{[this] { poll(); }};
};
