#pragma once

#include "Support/Failure.h"

#include <QString>

#include <optional>

// The one way to the user's keyring (the Secret Service over D-Bus). Items use the generic
// schema with the attributes "service" and "account", so `secret-tool lookup service S account A`
// sees the same items. Every call blocks on D-Bus: the application makes them off the main
// thread; the command-line tool may call them directly.
namespace SecretStore {

// The item's value as text. A locked or absent keyring, a missing item, a value that isn't
// valid UTF-8 and an unreachable service all count as "not set". Never asks the user to unlock.
std::optional<QString> lookup(const QString& service, const QString& account);

// Writes the value into the default keyring, replacing the item of the same service and
// account in one step: when the write fails, the old value is still there. May ask the user to
// unlock the keyring (a write is always the user's own action). The label defaults to
// "<service> <account>".
Result<void> store(const QString& service, const QString& account, const QString& value,
                   const QString& label = {});

// Removes every item of this service and account (readable or not); gives whether there was
// one. Removing nothing is no error.
Result<bool> remove(const QString& service, const QString& account);

// For a process that is ending: every lookup in flight returns "not set" at once instead of
// waiting for a keyring that doesn't answer (D-Bus gives up only after 25 s), and so does every
// later one. Writes and removals are untouched: they still complete or report their failure.
void abandonLookups();

} // namespace SecretStore
