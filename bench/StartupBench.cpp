// Times process start-up: `halvane brask version`, `halvane brask help` and a bare
// QCoreApplication program, interleaved so that machine load hits all three alike.
// Prints the medians and the ratios to the bare program.

#include <QList>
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
        std::fprintf(stderr, "%s failed\n", argv[0]);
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
    // brask creates its data folders: keep them out of the real home folder.
    QTemporaryDir home;
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);

    std::vector<Subject> subjects = {
        {"bare QCoreApplication", {BARE_BINARY}, {}},
        {"brask version", {HALVANE_BINARY, "brask", "version"}, {}},
        {"brask help", {HALVANE_BINARY, "brask", "help"}, {}},
    };
    for (int i = 0; i < 10; ++i) // warm the page cache
        for (const Subject& s : subjects)
            timeOnce(s.argv);
    for (int i = 0; i < runs; ++i)
        for (Subject& s : subjects)
            s.millis.push_back(timeOnce(s.argv));

    const double bare = median(subjects[0].millis);
    std::printf("Start-up, median of %d runs each:\n", runs);
    bool met = true;
    for (const Subject& s : subjects) {
        const double m = median(s.millis);
        std::printf("  %-24s %7.2f ms", s.label, m);
        if (&s != &subjects[0]) {
            std::printf("   %.2fx bare", m / bare);
            met = met && m < 20.0 && m / bare <= 1.5;
        }
        std::printf("\n");
    }
    std::printf("Goal (under 20 ms, at most 1.5x bare): %s\n", met ? "met" : "NOT met");
    return 0;
}
