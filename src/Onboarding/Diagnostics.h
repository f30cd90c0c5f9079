#pragma once

#include "Agents/Hooks/HookInstaller.h"
#include "Onboarding/Pack.h"
#include "Platform/System/SystemInfo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class AgentStore;
class CustomWidgetStore;
class NotchModel;

// The short plain-text report of the app and the machine that a bug report may carry. It holds
// nothing the user typed or copied, and no file, widget or secret names.
namespace Diagnostics {

// What the running app adds to the report.
struct AppFacts {
    QStringList tabs; // titles of the visible built-in tabs, in the user's order
    int customWidgets = 0;
    PackSet packs;
    bool claude = false;
    HookInstaller::CodexStatus codex;
    bool cursor = false;
    bool openCode = false;
    int liveSessions = 0;
};

// The moment of the first call; the app's launch makes that call, so it marks the start.
QDateTime launchedAt();

// "dev" for a developer build; the build number is always "0" here.
QString version();
QString build();

// The app's facts from its stores, the saved packs and the agents' configuration files.
AppFacts appFacts(const Defaults& defaults, const NotchModel& model, const CustomWidgetStore& widgets, const AgentStore& agents);

// Lines joined by "\n", no final newline; without the app's facts only the machine's lines.
QString report(const SystemInfo::Snapshot& machine, const std::optional<AppFacts>& app,
               const QDateTime& launched, const QDateTime& now);

} // namespace Diagnostics
