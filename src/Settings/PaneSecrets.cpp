/*
 * Implements the panes' keyring interface by forwarding widget keys to the widget secret helpers
 * and the cmux password to the keychain under one fixed account.
 */
#include "Settings/PaneSecrets.h"

#include "Custom/CommandRunner.h"
#include "Custom/WidgetSecrets.h"
#include "Platform/Secrets/Keychain.h"

namespace {

const QString cmuxAccount = QStringLiteral("cmux-socket-password");

class Keyring final : public PaneSecrets {
public:
    bool widgetKeySet(const QString& name) override
    {
        const auto value = CommandRunner::secret(name);
        // An empty stored value counts as not set, the same as none at all.
        return value && !value->isEmpty();
    }
    bool saveWidgetKey(const QString& name, const QString& value) override { return WidgetSecrets::save(name, value); }
    bool removeWidgetKey(const QString& name) override { return WidgetSecrets::remove(name); }
    std::optional<QString> cmuxPassword() override { return Keychain::get(cmuxAccount); }
    bool setCmuxPassword(const QString& value) override { return Keychain::set(cmuxAccount, value); }
};

} // namespace

PaneSecrets& PaneSecrets::keyring()
{
    // Built on the first call, which C++ makes thread-safe, and shared by later callers until the
    // program exits.
    static Keyring keyring;
    return keyring;
}
