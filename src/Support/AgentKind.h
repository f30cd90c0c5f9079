#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Which coding agent a session belongs to. The raw value is the kind's wire and key form: it
// begins every session id and is the "agent" word of a spool event.
enum class AgentKind { claude,
                       codex,
                       opencode,
                       cursor,
                       other };

QString raw(AgentKind kind);

// Only the five raw values give a kind; the event router turns anything else into `other`.
std::optional<AgentKind> agentKindFromRaw(QStringView text);
