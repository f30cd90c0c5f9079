#include "Platform/Secrets/SecretStore.h"

#include "Platform/EngineModule.h"
#include "Platform/SecretEngine.h"

#include <atomic>
#include <mutex>

namespace SecretStore {

namespace {

constexpr char kModule[] = "halvane_engine_secrets";

// The engine once a call has loaded it: abandoning lookups never loads the module for nothing.
std::atomic<SecretEngine*> loadedEngine{nullptr};

// Guards `abandoned` together with a lookup's load of the engine, so a lookup either sees the
// flag or has loaded the engine that abandonLookups() then reaches.
std::mutex lookupGate;
bool abandoned = false;

SecretEngine* engine()
{
    auto* keyring = static_cast<SecretEngine*>(EngineModule::instance(kModule, "halvane_secrets_engine"));
    if (keyring)
        loadedEngine.store(keyring);
    return keyring;
}

const QString kUnavailable = QStringLiteral("The keyring isn't available on this computer.");

} // namespace

std::optional<QString> lookup(const QString& service, const QString& account)
{
    SecretEngine* keyring = nullptr;
    {
        const std::lock_guard lock(lookupGate);
        if (abandoned)
            return std::nullopt;
        keyring = engine();
    }
    return keyring ? keyring->lookup(service, account) : std::nullopt;
}

Result<void> store(const QString& service, const QString& account, const QString& value, const QString& label)
{
    SecretEngine* keyring = engine();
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

void abandonLookups()
{
    {
        const std::lock_guard lock(lookupGate);
        abandoned = true;
    }
    if (SecretEngine* keyring = loadedEngine.load())
        keyring->abandonLookups();
}

} // namespace SecretStore
