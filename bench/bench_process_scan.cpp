// One full process scan with 1,000 extra idle processes of this user running (and one fake
// agent with a transcript): median and 95th-percentile wall time and CPU time per scan over
// 50 scans. Goal: under 20 ms per scan. Runs in its own temporary HOME.
#include "Agents/ProcessScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int idleProcesses = 1000;
constexpr int scans = 50;

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

pid_t spawn(const char* argv0, const char* const* args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv0, const_cast<char* const*>(args));
        _exit(127);
    }
    return pid;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);

    std::vector<pid_t> children;
    const char* idle[] = {"sleep", "600", nullptr};
    for (int i = 0; i < idleProcesses; ++i)
        children.push_back(spawn("sleep", idle));
    // The agent runs under a pseudo-terminal, as in a terminal window.
    QDir(home.path()).mkpath("bin");
    const QString fake = home.path() + "/bin/claude";
    QFile::copy("/bin/sleep", fake);
    const QByteArray command = "exec " + QFile::encodeName(fake) + " 600";
    const char* agent[] = {"script", "-qfec", command.constData(), "/dev/null", nullptr};
    children.push_back(spawn("script", agent));
    usleep(300 * 1000);

    ProcessScanner scanner;
    std::vector<double> wall;
    std::vector<double> cpu;
    int found = 0;
    for (int i = 0; i < scans; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double c0 = cpuMs();
        found = int(scanner.scanNow().size());
        cpu.push_back(cpuMs() - c0);
        wall.push_back(timer.nsecsElapsed() / 1e6);
    }
    for (pid_t pid : children)
        kill(pid, SIGKILL);
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);

    std::printf("process scan with %d extra processes (%d agents found, %d scans)\n", idleProcesses, found, scans);
    std::printf("  wall: median %.2f ms, p95 %.2f ms\n", percentile(wall, 0.5), percentile(wall, 0.95));
    std::printf("  cpu:  median %.2f ms, p95 %.2f ms\n", percentile(cpu, 0.5), percentile(cpu, 0.95));
    std::printf("  goal: under 20 ms per scan: %s\n", percentile(wall, 0.5) < 20 ? "met" : "missed");
    return 0;
}
