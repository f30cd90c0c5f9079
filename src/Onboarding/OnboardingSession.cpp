/*
 * Gives windows their flow and permissions model, tied to the shared notch model and settings. The
 * asking item becomes the parent and so deletes them, while the session only lends itself. The
 * session also runs the delayed opening of the notch.
 */
#include "Onboarding/OnboardingSession.h"

#include "Onboarding/OnboardingFlow.h"
#include "Onboarding/PermissionsModel.h"

#include <QTimer>

OnboardingSession::OnboardingSession(NotchModel& model, Defaults& defaults, NotchOpener* opener, bool hasTray,
                                     QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_defaults(defaults)
    , m_opener(opener)
    , m_hasTray(hasTray)
{
}

void OnboardingSession::setHasTray(bool has)
{
    if (m_hasTray == has)
        return;
    m_hasTray = has;
    emit hasTrayChanged();
}

QString OnboardingSession::rerunHint() const
{
    // Without a tray host, "Welcome & Setup…" sits in the open notch's own menu.
    return m_hasTray ? QStringLiteral("Rerun this from the tray icon.")
                     : QStringLiteral("Rerun this from the open notch's … menu.");
}

void OnboardingSession::openNotchSoon()
{
    // The session is the timer's context, so destroying it cancels the call. The opener is held as
    // a plain pointer and must still exist when the timer fires.
    QTimer::singleShot(kOpenDelayMs, this, [this] {
        if (m_opener)
            m_opener->expandByHotkey();
    });
}

OnboardingFlow* OnboardingSession::newFlow(QObject* owner)
{
    auto* flow = new OnboardingFlow(m_defaults, owner);
    flow->setSession(this);
    return flow;
}

PermissionsModel* OnboardingSession::newPermissions(QObject* owner)
{
    auto* page = new PermissionsModel(m_defaults, owner);
    page->setSession(this);
    return page;
}
