/*
 * Passes keyring calls on to the engine that the keyring module provides, asking for it anew on
 * each call. Without an engine, a lookup answers with nothing, just as for an item that isn't set,
 * while store and remove fail with a message for the user.
 */
#include "Platform/SecretStore.h"

#include "Platform/EngineModule.h"
#include "Platform/SecretEngine.h"

namespace SecretStore {

namespace {

constexpr char kModule[] = "halvane_engine_secrets";

SecretEngine* engine()
{
    return static_cast<SecretEngine*>(EngineModule::instance(kModule, "halvane_secrets_engine"));
}

const QString kUnavailable = QStringLiteral("The keyring isn't available on this computer.");

} // namespace

std::optional<QString> lookup(const QString& service, const QString& account)
{
    SecretEngine* keyring = engine();
    return keyring ? keyring->lookup(service, account) : std::nullopt;
}

Result<void> store(const QString& service, const QString& account, const QString& value, const QString& label)
{
    SecretEngine* keyring = engine();
    // Checked here because a write that went nowhere must reach the caller as a failure.
    if (!keyring)
        return fail(kUnavailable);
    return keyring->store(service, account, value, label);
}

Result<bool> remove(const QString& service, const QString& account)
{
    SecretEngine* keyring = engine();
    if (!keyring)
        return fail(kUnavailable);
    return keyring->remove(service, account);
}

} // namespace SecretStore
