/*
 * Supplies the process-wide tab layer as a stand-alone stub: reading succeeds with an empty list
 * instead of a failure message, and closing does nothing.
 */
#include "Widgets/BrowserTabs.h"

namespace {

class NoBrowserTabs final : public BrowserTabs {
public:
    bool canReadTabs() const override { return false; }
    std::optional<QString> target() const override { return std::nullopt; }
    std::expected<QList<Tab>, QString> readTabs(const QString&, bool) override { return QList<Tab>{}; }
    void closeTabs(const QString&, const QList<Tab>&) override { }
};

} // namespace

BrowserTabs& BrowserTabs::system()
{
    static NoBrowserTabs none;
    return none;
}
