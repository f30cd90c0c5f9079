/*
 * Reads, writes and removes the application's own secrets under one fixed service name.
 */
#include "Platform/Secrets/Keychain.h"

#include "Platform/Secrets/SecretStore.h"

namespace Keychain {

QString service() { return QStringLiteral("io.halvane.Halvane"); }

std::optional<QString> get(const QString& account) { return SecretStore::lookup(service(), account); }

bool set(const QString& account, const std::optional<QString>& value)
{
    // has_value() asks only whether the removal failed, so removing an absent item still gives
    // true.
    if (!value || value->isEmpty())
        return SecretStore::remove(service(), account).has_value();
    return SecretStore::store(service(), account, *value).has_value();
}

} // namespace Keychain
