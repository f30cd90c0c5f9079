#pragma once

#include <QObject>

class CommandStore;
class Defaults;
class LoginItemPort;
class NotchModel;
class OnboardingFlow;
class PermissionServices;
class PermissionsModel;

// Opens the notch the way the global hot key does. The application hands one in; renders and
// processes without a notch window have none.
class NotchOpener {
public:
    virtual ~NotchOpener() = default;
    virtual void expandByHotkey() = 0;
};

// What every welcome window of one process shares: the notch model its packs go to, the user's
// settings, the way to open the notch once a window has gone, and whether a tray icon can reopen
// the window. Each window gets its flow and its Permissions page's model from it. It
// outlives the windows, so the delayed opening still runs after the window that asked is deleted.
class OnboardingSession final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasTray READ hasTray NOTIFY hasTrayChanged FINAL)
    Q_PROPERTY(QString rerunHint READ rerunHint NOTIFY hasTrayChanged FINAL)
public:
    explicit OnboardingSession(NotchModel& model, Defaults& defaults, NotchOpener* opener = nullptr,
                               bool hasTray = true, QObject* parent = nullptr);

    NotchModel& model() const { return m_model; }
    Defaults& defaults() const { return m_defaults; }

    // A window's own flow and Permissions page, owned by the item that asks.
    Q_INVOKABLE OnboardingFlow* newFlow(QObject* owner);
    Q_INVOKABLE PermissionsModel* newPermissions(QObject* owner);
    // The application's login item, where this system has one.
    LoginItemPort* loginItem() const { return m_loginItem; }
    void setLoginItem(LoginItemPort* item) { m_loginItem = item; }
    // The Permissions page's counterparts in the application; none in renders without an app.
    PermissionServices* permissions() const { return m_permissions; }
    void setPermissions(PermissionServices* services) { m_permissions = services; }
    // The command bar the Search page watches.
    CommandStore* command() const { return m_command; }
    void setCommand(CommandStore* command) { m_command = command; }
    bool hasTray() const { return m_hasTray; }
    void setHasTray(bool has);
    QString rerunHint() const;

    // Opens the notch half a second from now, if an opener exists then.
    void openNotchSoon();

    static constexpr int kOpenDelayMs = 500;

signals:
    void hasTrayChanged();

private:
    NotchModel& m_model;
    Defaults& m_defaults;
    NotchOpener* m_opener;
    bool m_hasTray;
    LoginItemPort* m_loginItem = nullptr;
    CommandStore* m_command = nullptr;
    PermissionServices* m_permissions = nullptr;
};
