// The agent waits for the hook script on every tool use: median wall time of 200 runs of the
// installed script with a PreToolUse event on standard input, beside 200 runs of `zsh -c true`
// in the same run (goal: under 3x that baseline). This process stands in for the running
// application. Runs in its own temporary HOME.
#include "Agents/Hooks/HookScript.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int runs = 200;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds per run of `program`, each fed `input`, appended to `times`.
void time(std::vector<double>& times, int count, const QString& program, const QStringList& arguments,
          const QByteArray& input)
{
    for (int i = 0; i < count; ++i) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);

    Paths::ensureDirectories();
    HookScript::install();
    AtomicFile::write(Paths::pidFile(), QByteArray::number(::getpid()));
    AtomicFile::write(Paths::appPathFile(), Paths::executablePath().toUtf8());

    const QByteArray event = R"({"session_id":"bench","hook_event_name":"PreToolUse","tool_name":"Bash",)"
                             R"("tool_input":{"command":"npm test"},"cwd":"/work/project"})";
    // Interleaving keeps both series under the same machine load.
    std::vector<double> baseline, hook;
    for (int round = 0; round < 4; ++round) {
        time(baseline, runs / 4, QStringLiteral("zsh"), {QStringLiteral("-c"), QStringLiteral("true")}, {});
        time(hook, runs / 4, Paths::hook(), {QStringLiteral("claude")}, event);
    }
    const int written = int(QDir(Paths::events()).entryList({QStringLiteral("*.json")}, QDir::Files).size());

    const double base = median(baseline), script = median(hook);
    std::printf("zsh -c true:       median %.2f ms over %zu runs\n", base, baseline.size());
    std::printf("brask-hook claude: median %.2f ms over %zu runs (%d events written)\n", script, hook.size(), written);
    std::printf("ratio %.2fx (goal: under 3x)\n", script / base);
    return script / base < 3.0 ? 0 : 1;
}
