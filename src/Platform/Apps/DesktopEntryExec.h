#pragma once

#include <QString>

#include <optional>

// The Exec key of a desktop entry, by the Desktop Entry rules, shared by every entry the app
// writes (its application entry, its autostart entry): a program path made into the key's value,
// and the program read back out of a value.
namespace DesktopEntryExec {

// `program` as the first word of an Exec value: in double quotes (with " ` $ \ escaped) only
// when it holds a reserved character, since simple launchers split at spaces and take quotes
// literally; then escaped as a string value, and every % doubled, as each % starts a field code.
QString quote(const QString& program);

// The program an Exec value runs (its first argument, unquoted and unescaped), or none when the
// value is empty or its quoting is broken.
std::optional<QString> program(const QString& value);

} // namespace DesktopEntryExec
