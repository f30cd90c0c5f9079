#pragma once

#include <QString>

#include <functional>

// Brings one of the application's windows ("settings", "welcome", "feedback", "editor") to the
// front, shown (no longer minimized), raised and focused, or has `create` open it.
namespace SettingsOpener {

using OpenWindow = std::function<void(const QString& id)>;

void open(const QString& id, const OpenWindow& create);

} // namespace SettingsOpener
