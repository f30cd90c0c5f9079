#include "TestPaths.h"

namespace TestPaths {

QString binary() { return QStringLiteral(HALVANE_BINARY); }

QString fixtures() { return QStringLiteral(HALVANE_FIXTURES); }

QString fixture(const char* relative) { return fixtures() + QString::fromUtf8(relative); }

} // namespace TestPaths
