#include "CLI/BraskCLI.h"

namespace BraskCLI {

int main(const QStringList& arguments)
{
    Q_UNUSED(arguments);
    return 0;
}

} // namespace BraskCLI
