// Times a link handed to a running app by a later launch, as a desktop's shortcut runs
// `halvane halvane://toggle`, beside `halvane brask version`, interleaved so that machine load
// hits both alike. This process is the running app, with the app's own single-instance object
// on a session bus of its own; every launch finds the lock held and hands its link over.
// Prints the medians, the ratio and the goal (the hand-over at most 1.5x `brask version`).

#include "App/SingleInstance.h"
#include "PrivateHome.h"
#include "Support/Paths.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Subject {
    const char* label;
    std::vector<std::string> argv;
    std::vector<double> millis;
};

double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// One run with standard output and error sent to /dev/null; the wall time in milliseconds.
double timeOnce(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const double start = now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "couldn't start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double elapsed = now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s %s failed\n", argv[0], argv[1]);
        std::exit(1);
    }
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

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
    for (int i = 0; i < 10; ++i) // warm the page cache
        for (const Subject& s : subjects)
            timeOnce(s.argv);
    for (int i = 0; i < runs; ++i) {
        for (Subject& s : subjects)
            s.millis.push_back(timeOnce(s.argv));
        QCoreApplication::processEvents();
    }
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
