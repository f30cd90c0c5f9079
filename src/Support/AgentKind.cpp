/*
 * Turns agent kinds into text and back through one table, so the two directions can't drift apart.
 */
#include "Support/AgentKind.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<AgentKind, const char*>, 5> rawValues{{
    {AgentKind::claude, "claude"},
    {AgentKind::codex, "codex"},
    {AgentKind::opencode, "opencode"},
    {AgentKind::cursor, "cursor"},
    {AgentKind::other, "other"},
}};

} // namespace

QString raw(AgentKind kind)
{
    for (const auto& [k, text] : rawValues)
        if (k == kind)
            return QString::fromLatin1(text);
    return QStringLiteral("other");
}

std::optional<AgentKind> agentKindFromRaw(QStringView text)
{
    // The match is exact, case included: "codex" gives a kind, "Codex" gives none.
    for (const auto& [k, value] : rawValues)
        if (text == QLatin1String(value))
            return k;
    return std::nullopt;
}
