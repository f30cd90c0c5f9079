#pragma once

#include "App/EntryMode.h"

// The hook-install mode: installs or removes the coding agents' hooks and prints one line per
// agent; returns the exit status.
namespace HookInstallMode {

int run(const EntryMode::HookRequest& request);

} // namespace HookInstallMode
