/*
 * Supplies one shared composer that reports itself unavailable and refuses messages, so callers
 * get an object rather than null.
 */
#include "Onboarding/MailComposer.h"

namespace {

class NoComposer final : public MailComposer {
public:
    bool available() const override { return false; }
    bool compose(const QString&, const QString&, const QString&, const std::optional<QString>&) override
    {
        return false;
    }
};

} // namespace

MailComposer& MailComposer::desktop()
{
    static NoComposer none;
    return none;
}
