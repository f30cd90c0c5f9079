// Times process start-up: `halvane brask version`, `halvane brask help` and a bare
// QCoreApplication program, interleaved so that machine load hits all three alike.
// Prints the medians and the ratios to the bare program.

#include "SpawnTimer.h"

#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using SpawnTimer::median;
using SpawnTimer::Subject;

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
    SpawnTimer::timeInTurn(subjects, runs);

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
