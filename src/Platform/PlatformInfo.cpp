#include "Platform/PlatformInfo.h"

namespace PlatformInfo {

bool hasX11Display()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

QString notAvailable(const QString& what)
{
    return QStringLiteral("%1 isn't available on this system.").arg(what);
}

} // namespace PlatformInfo
