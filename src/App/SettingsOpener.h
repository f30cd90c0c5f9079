#pragma once

#include <QString>

#include <functional>

// Brings one of the application's windows ("settings", "welcome", "feedback", "editor") to the
// front, or opens it, from any code in the process.
namespace SettingsOpener {

using OpenWindow = std::function<void(const QString& id)>;

// The window-opening action; set once the composition root can create windows.
void setOpenWindow(OpenWindow open);
bool canOpenWindows();
void open(const QString& id);

} // namespace SettingsOpener
