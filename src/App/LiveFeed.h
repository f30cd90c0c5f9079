#pragma once

#include <functional>

class AgentStore;
class LiveActivitySource;
class NotchModel;
class QQuickWindow;

// Hands the stores' published state to the live activity choice whenever it changes.
namespace LiveFeed {

void connect(NotchModel& model, AgentStore& agents, LiveActivitySource& live);

// Watches drags entering the notch window; the answer says whether the last one carried files.
std::function<bool()> dragFilesWatcher(QQuickWindow* window);

} // namespace LiveFeed
