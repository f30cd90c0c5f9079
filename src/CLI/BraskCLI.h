#pragma once

#include <QStringList>

// The `brask` command-line tool: one function per command, each returning its exit status
// (0 done, 1 failed, 2 usage error).
namespace BraskCLI {

int main(const QStringList& arguments);

} // namespace BraskCLI
