#include "Settings/UsagePaneModel.h"

#include "Support/Defaults.h"
#include "Support/UserSettings.h"
#include "Usage/ClaudeOAuth.h"
#include "Usage/UsageStore.h"

UsagePaneModel::UsagePaneModel(UsageStore& usage, Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_usage(usage)
    , m_defaults(defaults)
    , m_liveLimits(defaults.boolValue(SettingKey::claudeLiveLimits))
{
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key != SettingKey::claudeLiveLimits)
            return;
        const bool on = m_defaults.boolValue(SettingKey::claudeLiveLimits);
        if (on == m_liveLimits)
            return;
        m_liveLimits = on;
        emit liveLimitsChanged();
        m_usage.refresh(true);
    });
}

void UsagePaneModel::setLiveLimits(bool on) { m_defaults.setValue(SettingKey::claudeLiveLimits, on); }

QString UsagePaneModel::note()
{
    return QStringLiteral("Reads Claude Code's own login from its credentials file and sends it only to ") + ClaudeOAuth::defaultEndpoint().host() + QStringLiteral(", using an undocumented endpoint that may change. Codex limits always come from local "
                                                                                                                                                                    "Codex logs.");
}
