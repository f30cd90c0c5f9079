// Process scans with 1,000 extra idle processes of this user running (and one fake agent with
// a transcript): median and 95th-percentile wall time and CPU time per scan over 50 scans, for
// a first scan (a new scanner, which reads every process; goal: under 20 ms) and for a later
// one once every process has settled (which reads only what changed), beside the share of a
// core that costs at the app's one scan per 3 s. Runs in its own temporary HOME.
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

    std::vector<double> wall, cpu, laterWall, laterCpu;
    int found = 0, laterFound = 0;
    const auto measure = [](ProcessScanner& scanner, const QDateTime& now, std::vector<double>& wall,
                            std::vector<double>& cpu) {
        QElapsedTimer timer;
        timer.start();
        const double c0 = cpuMs();
        const int found = int(scanner.scanNow(now).size());
        cpu.push_back(cpuMs() - c0);
        wall.push_back(timer.nsecsElapsed() / 1e6);
        return found;
    };
    for (int i = 0; i < scans; ++i) {
        ProcessScanner scanner;
        found = measure(scanner, QDateTime::currentDateTimeUtc(), wall, cpu);
    }
    ProcessScanner scanner;
    const QDateTime first = QDateTime::currentDateTimeUtc();
    scanner.scanNow(first);
    for (int i = 0; i < scans; ++i) // a minute on, every process the first scan saw has settled
        laterFound = measure(scanner, first.addSecs(60 + 3 * i), laterWall, laterCpu);
    for (pid_t pid : children)
        kill(pid, SIGKILL);
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);

    std::printf("process scan with %d extra processes (%d agents found, %d scans)\n", idleProcesses, found, scans);
    std::printf("  wall: median %.2f ms, p95 %.2f ms\n", percentile(wall, 0.5), percentile(wall, 0.95));
    std::printf("  cpu:  median %.2f ms, p95 %.2f ms\n", percentile(cpu, 0.5), percentile(cpu, 0.95));
    std::printf("  goal: under 20 ms per scan: %s\n", percentile(wall, 0.5) < 20 ? "met" : "missed");
    std::printf("later scans, every process settled (%d agents found)\n", laterFound);
    std::printf("  wall: median %.2f ms, p95 %.2f ms\n", percentile(laterWall, 0.5), percentile(laterWall, 0.95));
    std::printf("  cpu:  median %.2f ms, p95 %.2f ms (%.3f %% of a core at one scan per 3 s)\n",
                percentile(laterCpu, 0.5), percentile(laterCpu, 0.95), percentile(laterCpu, 0.5) / 3000 * 100);
    return 0;
}
