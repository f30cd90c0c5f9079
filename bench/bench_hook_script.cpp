// The agent waits for the hook script on every tool use: median wall time of 200 runs of the
// installed script with a PreToolUse event on standard input, beside 200 runs of `zsh -c true`
// in the same run (goal: under 3x that baseline). This process stands in for the running
// application. Runs in its own temporary HOME. Each run is a plain fork and exec with a pipe on
// standard input, as an agent starts its hooks, so the figure holds no process-library overhead.
#include "Agents/Hooks/HookScript.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int runs = 200;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `argv` with `input` on its standard input and its output discarded; true when it exited 0.
bool runOnce(const std::vector<QByteArray>& argv, const QByteArray& input)
{
    std::vector<char*> args;
    for (const QByteArray& a : argv)
        args.push_back(const_cast<char*>(a.constData()));
    args.push_back(nullptr);
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(in[0]);
    // The event is far smaller than a pipe's buffer: it is written whole before the child reads.
    // A child that exits without reading it is its own business (SIGPIPE is ignored).
    if (!input.isEmpty() && ::write(in[1], input.constData(), size_t(input.size())) < 0)
        std::perror("write");
    ::close(in[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Milliseconds per run of `argv`, each fed `input`, appended to `times`; false if a run failed.
bool time(std::vector<double>& times, int count, const std::vector<QByteArray>& argv, const QByteArray& input)
{
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        ok = runOnce(argv, input) && ok;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);

    Paths::ensureDirectories();
    HookScript::install();
    AtomicFile::write(Paths::pidFile(), QByteArray::number(::getpid()));
    AtomicFile::write(Paths::appPathFile(), Paths::executablePath().toUtf8());

    const QByteArray event = R"({"session_id":"bench","hook_event_name":"PreToolUse","tool_name":"Bash",)"
                             R"("tool_input":{"command":"npm test"},"cwd":"/work/project"})";
    // Interleaving keeps both series under the same machine load.
    std::vector<double> baseline, hook;
    const std::vector<QByteArray> zsh{"zsh", "-c", "true"};
    const std::vector<QByteArray> hookScript{QFile::encodeName(Paths::hook()), "claude"};
    bool ok = true;
    for (int round = 0; round < 4; ++round) {
        ok = time(baseline, runs / 4, zsh, {}) && ok;
        ok = time(hook, runs / 4, hookScript, event) && ok;
    }
    if (!ok)
        std::fprintf(stderr, "some runs failed\n");
    const int written = int(QDir(Paths::events()).entryList({QStringLiteral("*.json")}, QDir::Files).size());

    const double base = median(baseline), script = median(hook);
    std::printf("zsh -c true:       median %.2f ms over %zu runs\n", base, baseline.size());
    std::printf("brask-hook claude: median %.2f ms over %zu runs (%d events written)\n", script, hook.size(), written);
    std::printf("ratio %.2fx (goal: under 3x)\n", script / base);
    return ok && script / base < 3.0 ? 0 : 1;
}
