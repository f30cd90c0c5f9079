#pragma once

#include <optional>

// What a session is doing. The raw value is also the first sort key of the session list, so
// the sessions that need the user come first; states compare by it.
enum class AgentState : int { needsApproval = 0, waitingInput = 1, done = 2, working = 3, idle = 4 };

inline int raw(AgentState state) { return int(state); }

inline std::optional<AgentState> agentStateFromRaw(int value)
{
    if (value < 0 || value > 4)
        return std::nullopt;
    return AgentState(value);
}
