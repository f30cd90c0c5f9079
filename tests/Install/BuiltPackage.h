#pragma once

// Where the packing check leaves the Debian package for the checks that read it, so the slow
// packing runs once and lintian and the content checks run as entries of their own beside it.

#include <QDir>
#include <QString>

namespace BuiltPackage {

inline QString folder()
{
    return QStringLiteral(HALVANE_PACKAGE_DIR);
}

// The one package in the folder, or nothing when packing left none or several.
inline QString path()
{
    const QStringList debs = QDir(folder()).entryList({QStringLiteral("halvane_*.deb")}, QDir::Files);
    return debs.size() == 1 ? folder() + QLatin1Char('/') + debs.first() : QString();
}

} // namespace BuiltPackage
