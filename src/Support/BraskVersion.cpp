/*
 * Compiles HALVANE_VERSION, when defined, into a QString constant.
 */
#include "Support/BraskVersion.h"

namespace BraskVersion {

QString text()
{
#ifdef HALVANE_VERSION
    return QStringLiteral(HALVANE_VERSION);
#else
    return {};
#endif
}

} // namespace BraskVersion
