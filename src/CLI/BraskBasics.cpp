/*
 * Small commands that ignore their arguments, write one answer to standard output and return 0; an
 * empty build version is shown as "dev".
 */
#include "CLI/BraskCLI.h"

#include "Support/BraskVersion.h"
#include "Support/Paths.h"

#include <cstdio>

namespace BraskCLI {

int path(const Args&)
{
    print(Paths::widgets());
    return 0;
}

int man(const Args&)
{
    const QString built = BraskVersion::text();
    std::fputs(manPage(built.isEmpty() ? QStringLiteral("dev") : built).toUtf8().constData(), stdout);
    return 0;
}

int version(const Args&)
{
    const QString built = BraskVersion::text();
    print(QStringLiteral("brask (Halvane ") + (built.isEmpty() ? QStringLiteral("dev") : built) + QLatin1Char(')'));
    return 0;
}

} // namespace BraskCLI
