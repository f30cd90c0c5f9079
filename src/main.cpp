#include "App/AppMain.h"
#include "CLI/BraskCLI.h"

#include <QStringList>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!args.isEmpty() && args.first() == QLatin1String("brask"))
        return BraskCLI::main(args.mid(1));
    return AppMain::run(argc, argv);
}
