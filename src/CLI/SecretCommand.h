#pragma once

#include "CLI/BraskCLI.h"

#include <QString>

#include <optional>

namespace BraskCLI {

// secret set|check|rm <NAME>: the widget secrets in the user's keyring (service "halvane").
// `set` reads the value from the terminal with echo off, never from the arguments.
int secret(const Args& args);

// One line read from standard input with echo off; none when standard input is not a
// terminal or was closed before a line ended.
std::optional<QString> readHidden(const QString& prompt);

} // namespace BraskCLI
