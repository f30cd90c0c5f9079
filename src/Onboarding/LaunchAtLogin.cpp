/*
 * Holds a switch value that mirrors a login item. An item arrives through the constructor or a
 * session, and its status gives the starting value without registering anything. A flip goes to
 * the item, and a refusal makes the value follow the item's status again.
 */
#include "Onboarding/LaunchAtLogin.h"

#include "Onboarding/OnboardingSession.h"
#include "Support/Log.h"

LaunchAtLogin::LaunchAtLogin(QObject* parent)
    : QObject(parent)
{
}

LaunchAtLogin::LaunchAtLogin(LoginItemPort* item, QObject* parent)
    : QObject(parent)
    , m_item(item)
    , m_on(item && item->enabled())
{
}

void LaunchAtLogin::setSession(OnboardingSession* session)
{
    if (m_session == session)
        return;
    m_session = session;
    m_item = session ? session->loginItem() : nullptr;
    const bool on = m_item && m_item->enabled();
    emit availableChanged();
    if (on != m_on) {
        m_on = on;
        emit onChanged();
    }
}

void LaunchAtLogin::setOn(bool on)
{
    if (m_on == on || m_reverting)
        return;
    m_on = on;
    emit onChanged();
    // With no item the value still flips, but nothing is registered.
    if (!m_item)
        return;
    const Result<void> done = on ? m_item->registerItem() : m_item->unregisterItem();
    if (done)
        return;
    Log::line(QStringLiteral("launch at login: ") + done.error().message);
    // The switch follows the item again; the guard keeps the change from calling it a second time.
    m_reverting = true;
    // The status is read back rather than assumed to be the old value.
    const bool actual = m_item->enabled();
    if (actual != m_on) {
        m_on = actual;
        emit onChanged();
    }
    m_reverting = false;
}
