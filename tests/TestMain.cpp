// The main of a folder's test executable: runs the test its first argument names, with the rest
// of the command line (Qt Test's own options, functions and data tags) passed on as its own.

#include "TestHome.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    const auto& runs = TestHome::runs();
    const auto found = argc > 1 ? runs.find(argv[1]) : runs.end();
    if (found == runs.end()) {
        std::fprintf(stderr, "usage: %s <test> [Qt Test arguments]\ntests:\n", argv[0]);
        for (const auto& [name, run] : runs)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // A test that launches the whole app, which owns the app's name on the session bus, runs on a
    // bus of its own (HALVANE_TEST_OWN_BUS, set by CMake), so it can run beside the others.
    if (std::getenv("HALVANE_TEST_OWN_BUS")) {
        unsetenv("HALVANE_TEST_OWN_BUS");
        std::vector<char*> wrapped{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i)
            wrapped.push_back(argv[i]);
        wrapped.push_back(nullptr);
        execvp(wrapped[0], wrapped.data());
        std::perror("dbus-run-session");
        return 1;
    }
    TestHome::running() = found->first;
    // The test sees itself run as the executable it was alone: its application name (and so its
    // settings' and logs' names) stays the test's.
    std::string self = argv[0];
    const auto slash = self.rfind('/');
    self = (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + found->first;
    std::vector<char*> args{self.data()};
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    int count = argc - 1;
    return found->second(count, args.data());
}
