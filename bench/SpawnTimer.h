#pragma once

// Timing whole processes: each run spawned directly (no shell), its output thrown away, its wall
// time taken from spawn to exit. Subjects are run interleaved so that machine load hits all alike.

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

namespace SpawnTimer {

// One command and the times of its runs.
struct Subject {
    const char* label;
    std::vector<std::string> argv;
    std::vector<double> millis;
};

inline double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// One run with standard output and error sent to /dev/null; the wall time in milliseconds. A
// command that can't start or fails ends the bench.
inline double timeOnce(const std::vector<std::string>& args)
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
        std::string command;
        for (const std::string& a : args)
            command += (command.empty() ? "" : " ") + a;
        std::fprintf(stderr, "%s failed\n", command.c_str());
        std::exit(1);
    }
    return elapsed;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Ten runs of each subject to warm the page cache, then `runs` rounds of one run each; `between`
// runs after every round.
template <typename Between>
void timeInTurn(std::vector<Subject>& subjects, int runs, Between between)
{
    for (int i = 0; i < 10; ++i)
        for (const Subject& s : subjects)
            timeOnce(s.argv);
    for (int i = 0; i < runs; ++i) {
        for (Subject& s : subjects)
            s.millis.push_back(timeOnce(s.argv));
        between();
    }
}

inline void timeInTurn(std::vector<Subject>& subjects, int runs)
{
    timeInTurn(subjects, runs, [] {});
}

} // namespace SpawnTimer
