#pragma once

#include <QObject>

#include <optional>

// What a session is doing. The raw value is also the first sort key of the session list, so
// the sessions that need the user come first; states compare by it. The views compare states by
// name (AgentStates.AgentState.done), so reordering never silently changes what they show.
namespace AgentStates {
Q_NAMESPACE
enum class AgentState : int { needsApproval = 0,
                              waitingInput = 1,
                              done = 2,
                              working = 3,
                              idle = 4 };
Q_ENUM_NS(AgentState)

inline int raw(AgentState state) { return int(state); }

inline std::optional<AgentState> agentStateFromRaw(int value)
{
    if (value < 0 || value > 4)
        return std::nullopt;
    return AgentState(value);
}
} // namespace AgentStates

using AgentStates::AgentState;
using AgentStates::agentStateFromRaw;
using AgentStates::raw;
