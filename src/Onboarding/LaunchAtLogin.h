#pragma once

#include "Platform/Apps/LoginItem.h"

#include <QObject>
#include <QPointer>

#include "Onboarding/OnboardingSession.h"

// The Done page's "Open Halvane when I log in" switch. It starts from the login item's status and
// calls the item only when the user flips it; a refused call puts the switch back to what the
// status says (without calling again) and logs why, so the switch never shows on for an
// application that isn't a login item.
class LaunchAtLogin : public QObject {
    Q_OBJECT
    Q_PROPERTY(OnboardingSession* session READ session WRITE setSession NOTIFY availableChanged)
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool on READ on WRITE setOn NOTIFY onChanged)
public:
    explicit LaunchAtLogin(QObject* parent = nullptr);
    explicit LaunchAtLogin(LoginItemPort* item, QObject* parent = nullptr);

    // The views take the login item from the window's session; the switch starts from its status.
    OnboardingSession* session() const { return m_session; }
    void setSession(OnboardingSession* session);

    bool available() const { return m_item != nullptr; }
    bool on() const { return m_on; }
    void setOn(bool on);

signals:
    void onChanged();
    void availableChanged();

private:
    QPointer<OnboardingSession> m_session;
    LoginItemPort* m_item = nullptr;
    bool m_on = false;
    bool m_reverting = false;
};
