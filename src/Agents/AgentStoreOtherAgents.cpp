// The Codex, Cursor and OpenCode event mappings. Until they are written, events of these
// agents are read and dropped; their sessions still come from the process scan.
#include "Agents/AgentStore.h"

void AgentStore::applyCodex(const QJsonObject&, const QDateTime&, const std::optional<QString>&,
                            const std::optional<QString>&, const QDateTime&)
{
}

void AgentStore::applyCursor(const QJsonObject&, const QDateTime&, const QDateTime&) {}

void AgentStore::applyOpenCode(const QJsonObject&, const QJsonObject&, const QDateTime&, const QDateTime&) {}
