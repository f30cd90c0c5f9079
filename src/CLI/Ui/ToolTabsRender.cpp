/*
 * Builds the focus and quick-tools stores for a tab render and lends them to the view stores. The
 * stores work on the helpers held beside them, so everything lives and dies with one
 * ToolTabStores.
 */
#include "CLI/Ui/ToolTabsRender.h"

#include "Support/Defaults.h"
#include "Views/ViewStores.h"
#include "Widgets/FocusStore.h"
#include "Widgets/NoiseOutput.h"
#include "Widgets/QuickToolsStore.h"
#include "Widgets/ToolEngines/DesktopQuickTools.h"

namespace BraskCLI {

namespace {

// A store that never starts a session's script or the noise: the render only draws.
class QuietFocusSystem final : public FocusSystem {
public:
    QStringList scripts() const override { return {}; }
    void runScript(const QString&) override { }
    void chime() override { }
};

} // namespace

// Members are destroyed in reverse order, so each store goes before the helpers declared above it.
struct ToolTabStores::Parts {
    QuietFocusSystem system;
    SilentNoiseOutput output;
    std::unique_ptr<FocusStore> focus;
    DesktopQuickTools desktop;
    std::unique_ptr<QuickToolsStore> tools;
};

ToolTabStores::ToolTabStores()
    : m(std::make_unique<Parts>())
{
    m->focus = std::make_unique<FocusStore>(Defaults::shared(), m->system, m->output);
    m->tools = std::make_unique<QuickToolsStore>(Defaults::shared(), m->desktop, nullptr);
}

// Defined here because unique_ptr needs the complete Parts to delete it.
ToolTabStores::~ToolTabStores() = default;

// Hands over bare pointers: this object must outlive their use.
void ToolTabStores::addTo(ViewStores& stores)
{
    stores.add(m->focus.get()).add(m->tools.get());
}

} // namespace BraskCLI
