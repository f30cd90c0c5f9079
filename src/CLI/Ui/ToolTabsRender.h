#pragma once

#include "CLI/BraskCLI.h"

#include <memory>

struct ViewStores;

namespace BraskCLI {

// The stores of the Focus and Quick Tools tabs for `_render-tab`, fresh in this process: a focus
// store that never starts a session's script or the noise, and a quick-tools store on this
// desktop's services. The open notch is drawn around them like every other tab.
class ToolTabStores {
public:
    ToolTabStores();
    ~ToolTabStores();

    // Puts the tab's store among the ones its render is given.
    void addTo(ViewStores& stores);

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

} // namespace BraskCLI
