/*
 * Keeps a copy of one stored setting and turns each change of it into a signal and a forced usage
 * refresh. The setter only writes to the store; the copy moves when the store's follower runs.
 */
#include "Settings/UsagePaneModel.h"

#include "Support/Defaults.h"
#include "Support/Settings/AgentSettings.h"
#include "Usage/ClaudeOAuth.h"
#include "Usage/UsageStore.h"

UsagePaneModel::UsagePaneModel(UsageStore& usage, Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_usage(usage)
    , m_defaults(defaults)
    , m_liveLimits(defaults.get(Settings::claudeLiveLimits))
{
    m_defaults.follow(Settings::claudeLiveLimits, this, [this] {
        const bool on = m_defaults.get(Settings::claudeLiveLimits);
        // A callback that brings the value already held ends here, so it costs no refresh.
        if (on == m_liveLimits)
            return;
        // Updated before the signal, so a view that reads the property back gets the new value.
        m_liveLimits = on;
        emit liveLimitsChanged();
        m_usage.refresh(true);
    });
}

void UsagePaneModel::setLiveLimits(bool on) { m_defaults.set(Settings::claudeLiveLimits, on); }

QString UsagePaneModel::note()
{
    return QStringLiteral("Reads Claude Code's own login from its credentials file and sends it only to ") + ClaudeOAuth::defaultEndpoint().host() + QStringLiteral(", using an undocumented endpoint that may change. Codex limits always come from local "
                                                                                                                                                                    "Codex logs.");
}
