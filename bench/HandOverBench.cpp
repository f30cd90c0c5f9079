// Times a link handed to a running app by a later launch, as a desktop's shortcut runs
// `halvane halvane://toggle`, beside `halvane brask version`, interleaved so that machine load
// hits both alike. This process is the running app, with the app's own single-instance object
// on a session bus of its own; every launch finds the lock held and hands its link over.
// Prints the medians, the ratio and the goal (the hand-over at most 1.5x `brask version`).

#include "App/SingleInstance.h"
#include "PrivateHome.h"
#include "SpawnTimer.h"
#include "Support/Paths.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using SpawnTimer::median;
using SpawnTimer::Subject;

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    // Another build's executable may be timed in the same way, to compare.
    const std::string binary = argc > 2 ? argv[2] : HALVANE_BINARY;
    QTemporaryDir home;
    usePrivateHome(home);
    // A bus of the bench's own, so that no app of the user's takes the links.
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
    if (!bus.waitForStarted() || !bus.waitForReadyRead(5000)) {
        std::fprintf(stderr, "dbus-daemon is needed\n");
        return 1;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
    QCoreApplication app(argc, argv);
    Paths::ensureDirectories();
    SingleInstance instance;
    if (!instance.acquire()) {
        std::fprintf(stderr, "couldn't take the lock: %s\n", qPrintable(instance.failure()));
        return 1;
    }
    instance.listen();
    int received = 0;
    QObject::connect(&instance, &SingleInstance::urlReceived, [&received] { ++received; });

    std::vector<Subject> subjects = {
        {"brask version", {binary, "brask", "version"}, {}},
        {"link to the running app", {binary, "halvane://toggle"}, {}},
    };
    SpawnTimer::timeInTurn(subjects, runs, [] { QCoreApplication::processEvents(); });
    QCoreApplication::processEvents();

    const double base = median(subjects[0].millis);
    const double handOver = median(subjects[1].millis);
    std::printf("Median of %d runs each (%d links received):\n", runs, received);
    for (const Subject& s : subjects)
        std::printf("  %-26s %7.2f ms\n", s.label, median(s.millis));
    std::printf("  hand-over / brask version  %7.2fx\n", handOver / base);
    std::printf("Goal (the hand-over at most 1.5x brask version): %s\n", handOver / base <= 1.5 ? "met" : "NOT met");
    bus.terminate();
    bus.waitForFinished();
    return 0;
}
