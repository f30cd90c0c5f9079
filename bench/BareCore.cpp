// The yardstick of the start-up benchmark: a Qt program that does nothing but start.
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::puts("bare");
    return 0;
}
