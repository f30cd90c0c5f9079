#pragma once

#include "CLI/BraskCLI.h"

#include <memory>

struct ViewStores;

namespace BraskCLI {

// The stores of the Focus and Quick Tools tabs for `_render-tab focus|tools [--q LINE]`, fresh in
// this process: a focus store that never starts a session's script or the noise, and a quick-tools
// store that has worked out the line given with --q (waiting for a currency rate as the tab
// would). The open notch is drawn around them like every other tab.
class ToolTabStores {
public:
    ToolTabStores(const QString& tab, const Args& args);
    ~ToolTabStores();

    // Puts the tab's store among the ones its render is given.
    void addTo(ViewStores& stores);

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

} // namespace BraskCLI
