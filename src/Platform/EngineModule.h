#pragma once

#include <QString>

// The heavy engines (video, PDF, text recognition, cut-out) live in shared modules of ours that
// are loaded on first use, so the command-line tool and the app's launch never map them.
// A module "halvane_engine_<name>" exports one C factory function that returns its engine.
namespace EngineModule {

// Loads the module once per process (later calls return the same object) and calls `factory`;
// nullptr when the module or the function can't be found. Thread-safe.
void* instance(const char* module, const char* factory);

// The reason the last load of `module` failed, for a log line.
QString error(const char* module);

} // namespace EngineModule
