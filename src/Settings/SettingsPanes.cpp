#include "Settings/SettingsPanes.h"

SettingsPanes::SettingsPanes(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(parts)
{
}

TabsPaneModel* SettingsPanes::tabs(QObject* owner)
{
    return new TabsPaneModel(m_parts.model, m_parts.custom, m_parts.secrets, m_parts.host, owner);
}

AgentsPaneModel* SettingsPanes::agents(QObject* owner)
{
    return new AgentsPaneModel(m_parts.setup, m_parts.defaults, m_parts.secrets, owner);
}

UsagePaneModel* SettingsPanes::usage(QObject* owner) { return new UsagePaneModel(m_parts.usage, m_parts.defaults, owner); }

ClipboardPaneModel* SettingsPanes::clipboard(QObject* owner)
{
    return new ClipboardPaneModel(m_parts.defaults, m_parts.keyboard, m_parts.host, owner);
}

LaterPaneModel* SettingsPanes::later(QObject* owner)
{
    return new LaterPaneModel(m_parts.browserTabs, m_parts.defaults, m_parts.host, owner);
}
