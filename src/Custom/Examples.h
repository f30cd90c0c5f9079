#pragma once

#include <QString>

class Defaults;

// The two example widgets written into the widgets folder the first time the app starts.
namespace Examples {

// Writes "memory-pressure" and "uptime" once per user (the setting seededExampleWidgets is
// set first, so they are offered once even when writing fails). An existing folder of the
// same name is never touched.
void seedIfNeeded(Defaults& defaults);

} // namespace Examples
