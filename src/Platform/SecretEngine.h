#pragma once

#include "Support/Failure.h"

#include <QString>

#include <optional>

// What the keyring module (loaded on first use, see SecretStore.cpp) offers; SecretStore is the
// interface every caller uses.
class SecretEngine {
public:
    virtual ~SecretEngine() = default;
    virtual std::optional<QString> lookup(const QString& service, const QString& account) = 0;
    virtual Result<void> store(const QString& service, const QString& account, const QString& value,
                               const QString& label)
        = 0;
    virtual Result<bool> remove(const QString& service, const QString& account) = 0;
    // Ends every lookup in flight and every later one as "not set"; writes are left alone.
    virtual void abandonLookups() = 0;
};
