#include "App/HookInstallMode.h"

#include <cstdio>

namespace HookInstallMode {

int run(const EntryMode::HookRequest& request)
{
    Q_UNUSED(request);
    std::fputs("error: hook installation isn't available yet.\n", stderr);
    return 1;
}

} // namespace HookInstallMode
