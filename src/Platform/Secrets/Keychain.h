#pragma once

#include <QString>

#include <optional>

// The application's own secrets (such as "cmux-socket-password"), kept in the keyring under the
// application id as service. Blocking: the application calls these off the main thread.
namespace Keychain {

QString service(); // "io.halvane.Halvane"

std::optional<QString> get(const QString& account);

// Replaces the item in one step, so a failed write keeps the old secret; an empty or missing
// value removes it. True when the keyring now holds what was asked.
bool set(const QString& account, const std::optional<QString>& value);

} // namespace Keychain
