// Usage meter figures on session logs of realistic shape (bench/UsageLogs): the first full read
// of Claude Code's transcripts and of Codex's rollouts (goal 1000 MB/s each, one core), the peak
// memory of a read (goal under 100 MB for 1 GB), a Claude refresh after 1 MB was appended (goal
// under 20 ms) and a refresh of each with nothing new (goal under 5 ms for 10,000 files). The
// files are read once before the timed read, so they are in the page cache, as they are for a
// meter that runs beside the agent writing them.
// Usage: bench_usage [megabytes=1024]     write that much of each in a temporary folder, read it
//        bench_usage --claude DIR         read DIR as a Claude Code folder (DIR/projects/…)
//        bench_usage --claude DIR --refresh   the same, then append to its transcripts and refresh
//        bench_usage --codex DIR          read DIR as a Codex home (DIR/sessions/…)
//        bench_usage --write DIR [MB]     write DIR/claude/projects/… and DIR/codex/sessions/…
//        --files N (with MB or --write)    spread the megabytes over N session files each (a real
//                                         folder holds thousands of small sessions)
//        --at ISO (with --claude or --codex) read as of that moment: at a midnight of the time
//                                         zone, the week and today are sums of whole days that
//                                         another reader's daily report can be checked against
//        bench_usage --peer [MB=200] [--files N] [--runs R]
//                                         the first read of MB of Claude Code transcripts, as a
//                                         process of its own (CPU, wall, peak RSS), beside
//                                         ccusage's daily report on the same folder (goal: CPU
//                                         <= 0.1x, wall <= 0.3x, RSS <= 0.1x); the median of R
//                                         runs each (default 3). ccusage is looked for in
//                                         HALVANE_CCUSAGE, then where bench/setup-ccusage puts it;
//                                         without it only this reader's figures print.
#include "UsageLogs.h"
#include "Usage/UsageWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

qint64 statusKb(const char* field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return 0;
}

void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// The bytes of the ".jsonl" files under `folder`, each read once to bring it into the page cache.
qint64 warm(const QString& folder)
{
    qint64 total = 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    QDirIterator it(folder, {QStringLiteral("*.jsonl")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            continue;
        for (qint64 got; (got = file.read(buffer.data(), buffer.size())) > 0;)
            total += got;
    }
    return total;
}

QByteArray text(const std::optional<QDateTime>& at)
{
    return at ? at->toLocalTime().toString(Qt::ISODate).toLatin1() : QByteArray("none");
}

QByteArray text(const std::optional<QString>& value) { return value ? value->toUtf8() : QByteArray("none"); }

struct Read {
    double seconds = 0;
    double cpuSeconds = 0; // of the process (a first read has the work pool parse beside it): the
                           // figure that counts when the machine is busy
    double peakMb = 0;
};

double processCpuSeconds()
{
    timespec at{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &at);
    return double(at.tv_sec) + double(at.tv_nsec) / 1e9;
}

template <typename Compute>
Read measure(Compute compute)
{
    const qint64 baseline = statusKb("VmRSS:");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processCpuSeconds();
    compute();
    Read read{double(timer.nsecsElapsed()) / 1e9, processCpuSeconds() - cpuStart, 0};
    read.peakMb = double(statusKb("VmHWM:") - baseline) / 1024.0;
    return read;
}

void report(const char* agent, qint64 bytes, const Read& read)
{
    const double mb = double(bytes) / 1048576.0;
    std::printf("%s read: %.0f MB in %.0f ms, %.0f MB/s (goal >= 1000 MB/s); on CPU %.0f ms, %.0f MB/s; peak %.1f MB "
                "above the baseline (goal < 100 MB for 1 GB)\n",
                agent, mb, read.seconds * 1000.0, mb / read.seconds, read.cpuSeconds * 1000.0, mb / read.cpuSeconds,
                read.peakMb);
}

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// The floor of any reader of the same logs: `cat` over every transcript, its output dropped, run
// as a child. CPU and peak RSS from the kernel's accounting of waited-for children.
struct Baseline {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMb = 0;
};

Baseline catBaseline(const QString& folder)
{
    rusage before{};
    ::getrusage(RUSAGE_CHILDREN, &before);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const QByteArray dir = QFile::encodeName(folder);
        ::execlp("sh", "sh", "-c", R"(find "$1" -name '*.jsonl' -exec cat {} + > /dev/null)", "sh", dir.constData(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0)
        return {};
    ::waitpid(pid, nullptr, 0);
    Baseline out;
    out.seconds = double(timer.nsecsElapsed()) / 1e9;
    rusage after{};
    ::getrusage(RUSAGE_CHILDREN, &after);
    out.cpuSeconds = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) - seconds(before.ru_stime);
    out.peakMb = double(after.ru_maxrss) / 1024.0;
    return out;
}

// Runs `argv` as a child with `environment` added to this process's, its output dropped, and
// measures it from outside: wall time, CPU (its own and its waited-for children's, as the kernel
// sums them) and peak RSS (the largest of it and its children's). Nothing when it fails.
std::optional<Baseline> runMeasured(const QStringList& argv, const QList<QPair<QByteArray, QByteArray>>& environment)
{
    std::vector<QByteArray> words;
    for (const QString& word : argv)
        words.push_back(QFile::encodeName(word));
    std::vector<char*> pointers;
    for (QByteArray& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [name, value] : environment)
            ::setenv(name.constData(), value.constData(), 1);
        if (FILE* null = std::fopen("/dev/null", "w")) {
            ::dup2(::fileno(null), STDOUT_FILENO);
            ::dup2(::fileno(null), STDERR_FILENO);
        }
        ::execvp(pointers[0], pointers.data());
        ::_exit(127);
    }
    if (pid < 0)
        return std::nullopt;
    int status = 0;
    rusage used{};
    if (::wait4(pid, &status, 0, &used) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    Baseline out;
    out.seconds = double(timer.nsecsElapsed()) / 1e9;
    out.cpuSeconds = seconds(used.ru_utime) + seconds(used.ru_stime);
    out.peakMb = double(used.ru_maxrss) / 1024.0;
    return out;
}

// The median of `runs` measured runs, figure by figure; nothing when any run fails.
std::optional<Baseline> medianOf(int runs, const std::function<std::optional<Baseline>()>& run)
{
    std::vector<double> wall, cpu, peak;
    for (int i = 0; i < runs; ++i) {
        const std::optional<Baseline> one = run();
        if (!one)
            return std::nullopt;
        wall.push_back(one->seconds);
        cpu.push_back(one->cpuSeconds);
        peak.push_back(one->peakMb);
    }
    const auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    return Baseline{median(wall), median(cpu), median(peak)};
}

void compare(const Read& read, const Baseline& floor)
{
    std::printf("  beside `cat` of the same logs (CPU %.0f ms, wall %.0f ms, RSS %.1f MB): CPU %.2f×, wall %.2f×, "
                "RSS above baseline %.1f MB (no other usage counter is installed here to compare with)\n",
                floor.cpuSeconds * 1000.0, floor.seconds * 1000.0, floor.peakMb, read.cpuSeconds / floor.cpuSeconds,
                read.seconds / floor.seconds, read.peakMb);
}

// Appends about 1 MB of sessions that start over the `span` seconds before `until` to the
// transcripts of `dir`, each session to another one, and times the refresh that reads them.
void refreshClaude(UsageWorker& worker, const QString& dir, const QDateTime& until, qint64 span, quint32 seed,
                   const char* what)
{
    QTemporaryDir scratch;
    UsageLogs::writeClaude(scratch.path(), 1024 * 1024, until, seed, span);
    QStringList targets;
    QDirIterator stored(dir + QStringLiteral("/projects"), {QStringLiteral("*.jsonl")}, QDir::Files,
                        QDirIterator::Subdirectories);
    while (stored.hasNext())
        targets.append(stored.next());
    qint64 appended = 0;
    QDirIterator it(scratch.path(), {QStringLiteral("*.jsonl")}, QDir::Files, QDirIterator::Subdirectories);
    for (int n = 0; it.hasNext() && !targets.isEmpty(); ++n) {
        QFile part(it.next());
        QFile file(targets.at(n % targets.size()));
        if (part.open(QIODevice::ReadOnly) && file.open(QIODevice::Append))
            appended += file.write(part.readAll());
    }
    QElapsedTimer timer;
    timer.start();
    const ClaudeUsage usage = worker.computeClaude();
    std::printf("Claude refresh after %.1f MB of %s appended: %.1f ms; week %lld tokens, today %lld in %lld messages\n",
                double(appended) / 1048576.0, what, double(timer.nsecsElapsed()) / 1e6, qlonglong(usage.weekTokens),
                qlonglong(usage.todayTokens), qlonglong(usage.todayMessages));
}

// Claude Code's folder is `dir` alone: HOME is an empty temporary folder.
void benchClaude(const QString& dir, bool refresh, const UsageWorker::Clock& now)
{
    qputenv("CLAUDE_CONFIG_DIR", QFile::encodeName(dir));
    const qint64 bytes = warm(dir + QStringLiteral("/projects"));
    UsageWorker worker(now);
    ClaudeUsage usage;
    const Read read = measure([&] { usage = worker.computeClaude(); });
    report("Claude", bytes, read);
    compare(read, catBaseline(dir + QStringLiteral("/projects")));
    std::printf("  week %lld tokens; today %lld tokens in %lld messages, top model %s; 5-hour block %lld tokens, "
                "ends %s\n",
                qlonglong(usage.weekTokens), qlonglong(usage.todayTokens), qlonglong(usage.todayMessages),
                text(usage.topModel).constData(), qlonglong(usage.blockTokens), text(usage.blockEnds).constData());
    if (!refresh)
        return;

    // 1 MB of later turns appended to the transcripts, as the agent writes them, then a refresh;
    // then 1 MB of turns dated over the last 9 days, which land among the stored records.
    refreshClaude(worker, dir, QDateTime::currentDateTimeUtc().addSecs(3 * 3600), 3600, 7, "later turns (goal < 20 ms)");
    refreshClaude(worker, dir, QDateTime::currentDateTimeUtc(), 9 * 86400, 8, "turns of the last 9 days");
    QElapsedTimer timer;
    timer.start();
    worker.computeClaude();
    std::printf("Claude refresh with nothing new: %.1f ms (goal < 5 ms)\n", double(timer.nsecsElapsed()) / 1e6);
}

void benchCodex(const QString& dir, const UsageWorker::Clock& now)
{
    qputenv("CODEX_HOME", QFile::encodeName(dir));
    const qint64 bytes = warm(dir + QStringLiteral("/sessions"));
    UsageWorker worker(now);
    CodexUsage usage;
    report("Codex", bytes, measure([&] { usage = worker.computeCodex(); }));
    QByteArray limits;
    for (const LimitWindow& window : usage.limits)
        limits += " " + window.label.toUtf8() + " " + QByteArray::number(window.usedPercent) + "% resets "
            + text(window.resetsAt);
    std::printf("  week %lld tokens; today %lld tokens; plan %s; limits%s\n", qlonglong(usage.weekTokens),
                qlonglong(usage.todayTokens), text(usage.plan).constData(), limits.constData());
    QElapsedTimer timer;
    timer.start();
    worker.computeCodex();
    std::printf("Codex refresh with nothing new: %.1f ms (goal < 5 ms)\n", double(timer.nsecsElapsed()) / 1e6);
}

// Where ccusage is: HALVANE_CCUSAGE, or the command bench/setup-ccusage installs under the
// user's cache folder. Read before the bench moves HOME to a folder of its own.
QString peerCommand()
{
    if (const QString given = qEnvironmentVariable("HALVANE_CCUSAGE"); !given.isEmpty())
        return given;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = qEnvironmentVariable("HOME") + QStringLiteral("/.cache");
    return cache + QStringLiteral("/halvane-bench/ccusage/node_modules/.bin/ccusage");
}

// The native program the ccusage command starts: the command is a Node script that runs it.
QString peerNative(const QString& command)
{
    // The command links to node_modules/ccusage/src/cli.js; the program is in the package beside.
    const QString modules = QFileInfo(QFileInfo(command).canonicalFilePath()).absolutePath() + QStringLiteral("/../..");
    const QString native = QDir::cleanPath(modules + QStringLiteral("/@ccusage/ccusage-linux-x64/bin/ccusage"));
    return QFileInfo(native).isExecutable() ? native : QString();
}

void printLine(const char* who, const Baseline& figures)
{
    std::printf("  %-36s CPU %7.0f ms, wall %7.0f ms, peak RSS %6.1f MB\n", who, figures.cpuSeconds * 1000.0,
                figures.seconds * 1000.0, figures.peakMb);
}

void printRatio(const char* who, const Baseline& ours, const Baseline& peer)
{
    const double cpu = ours.cpuSeconds / peer.cpuSeconds, wall = ours.seconds / peer.seconds,
                 rss = ours.peakMb / peer.peakMb;
    std::printf("  beside %-29s CPU %.3f× (goal <= 0.1×) %s, wall %.3f× (goal <= 0.3×) %s, RSS %.3f× (goal <= 0.1×) %s\n",
                who, cpu, cpu <= 0.1 ? "ok" : "OVER", wall, wall <= 0.3 ? "ok" : "OVER", rss, rss <= 0.1 ? "ok" : "OVER");
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QStringLiteral("?");
}

// The first read of `megabytes` of Claude Code transcripts by a process that does only that,
// beside ccusage's daily report of the same folder, each measured from outside.
int benchPeer(const QString& peer, const QString& logs, qint64 megabytes, int files, int runs)
{
    const QString claude = logs + QStringLiteral("/claude");
    const UsageLogs::Written written
        = UsageLogs::writeClaude(claude, megabytes << 20, QDateTime::currentDateTimeUtc(), 42, 9 * 86400, files);
    std::printf("wrote %.0f MB of Claude Code transcripts in %d files, %lld usage records\n",
                double(written.bytes) / 1048576.0, written.files, qlonglong(written.records));
    warm(claude + QStringLiteral("/projects"));
    std::printf("load at start: %s; the median of %d runs each, the logs in the page cache\n", qPrintable(loadAverage()), runs);

    const QByteArray dir = QFile::encodeName(claude);
    const QByteArray home = qgetenv("HOME");
    const QList<QPair<QByteArray, QByteArray>> environment{{"CLAUDE_CONFIG_DIR", dir}, {"HOME", home}, {"NO_COLOR", "1"}};
    const std::optional<Baseline> ours = medianOf(runs, [&] {
        return runMeasured({QCoreApplication::applicationFilePath(), QStringLiteral("--read-claude"), claude}, environment);
    });
    if (!ours) {
        std::printf("this reader's run failed\n");
        return 1;
    }
    printLine("this reader (a process of its own):", *ours);
    // The same program on an empty folder: what the process costs before it reads anything (its
    // libraries), which the app has paid already when it reads.
    const QString empty = logs + QStringLiteral("/empty");
    QDir().mkpath(empty + QStringLiteral("/projects"));
    const std::optional<Baseline> idle = medianOf(runs, [&] {
        return runMeasured({QCoreApplication::applicationFilePath(), QStringLiteral("--read-claude"), empty}, environment);
    });
    if (idle)
        printLine("the same on an empty folder:", *idle);
    const std::optional<Baseline> floor = medianOf(runs, [&] {
        return runMeasured({QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral(R"(find "$1" -name '*.jsonl' -exec cat {} + > /dev/null)"), QStringLiteral("sh"), claude},
                           environment);
    });
    if (floor)
        printLine("`cat` of the same files:", *floor);

    if (!QFileInfo(peer).isExecutable()) {
        std::printf("ccusage isn't installed (looked for %s): run bench/setup-ccusage, or name it in HALVANE_CCUSAGE, to "
                    "print the figures beside it\n",
                    qPrintable(peer));
        return 0;
    }
    const QStringList report{QStringLiteral("claude"), QStringLiteral("daily"), QStringLiteral("--offline"), QStringLiteral("--json")};
    const std::optional<Baseline> command = medianOf(runs, [&] { return runMeasured(QStringList{peer} + report, environment); });
    const QString native = peerNative(peer);
    const std::optional<Baseline> program
        = native.isEmpty() ? std::nullopt : medianOf(runs, [&] { return runMeasured(QStringList{native} + report, environment); });
    if (!command) {
        std::printf("ccusage failed on the folder (%s)\n", qPrintable(peer));
        return 1;
    }
    QProcess version;
    version.start(peer, {QStringLiteral("--version")});
    version.waitForFinished(30000);
    const QByteArray named = version.readAllStandardOutput().trimmed();
    std::printf("%s, `ccusage claude daily --offline --json`:\n", named.constData());
    printLine("the command (Node, then its program):", *command);
    if (program)
        printLine("its native program alone:", *program);
    printRatio("the command:", *ours, *command);
    if (program)
        printRatio("its native program alone:", *ours, *program);
    if (idle)
        std::printf("  the read's own share of the RSS (above the empty folder's): %.1f MB, %.3f× the command's, %.3f× its "
                    "program's\n",
                    ours->peakMb - idle->peakMb, (ours->peakMb - idle->peakMb) / command->peakMb,
                    program ? (ours->peakMb - idle->peakMb) / program->peakMb : 0.0);
    std::printf("load at end: %s\n", qPrintable(loadAverage()));
    return 0;
}

void write(const QString& dir, qint64 megabytes, int files)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const UsageLogs::Written claude = UsageLogs::writeClaude(dir + QStringLiteral("/claude"), megabytes << 20, now, 42, 9 * 86400, files);
    std::printf("wrote %.0f MB of Claude Code transcripts in %d files, %lld usage records (one per %.1f KB)\n",
                double(claude.bytes) / 1048576.0, claude.files, qlonglong(claude.records),
                double(claude.bytes) / 1024.0 / double(qMax<qint64>(1, claude.records)));
    const UsageLogs::Written codex = UsageLogs::writeCodex(dir + QStringLiteral("/codex"), megabytes << 20, now, 42, files);
    std::printf("wrote %.0f MB of Codex rollouts in %d files, %lld token counts (one per %.1f KB)\n",
                double(codex.bytes) / 1048576.0, codex.files, qlonglong(codex.records),
                double(codex.bytes) / 1024.0 / double(qMax<qint64>(1, codex.records)));
}

} // namespace

int main(int argc, char** argv)
{
    const QString peer = peerCommand();
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/halvane-bench-usage-XXXXXX"));
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("CLAUDE_CONFIG_DIR");
    qunsetenv("CODEX_HOME");
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int files = 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--files")); at >= 0) {
        files = at + 1 < args.size() ? args[at + 1].toInt() : 0;
        if (files <= 0) {
            std::fprintf(stderr, "--files needs a count of files above 0\n");
            return 2;
        }
        args.remove(at, 2);
    }
    UsageWorker::Clock now = [] { return QDateTime::currentDateTimeUtc(); };
    if (const qsizetype at = args.indexOf(QStringLiteral("--at")); at >= 0) {
        const QDateTime moment
            = at + 1 < args.size() ? QDateTime::fromString(args[at + 1], Qt::ISODateWithMs) : QDateTime();
        if (!moment.isValid()) {
            std::fprintf(stderr, "--at needs a moment such as 2026-12-14T00:00:00Z\n");
            return 2;
        }
        now = [moment] { return moment.toUTC(); };
        args.remove(at, 2);
    }

    if (args.size() == 2 && args[0] == QLatin1String("--read-claude")) {
        // One first read and nothing else: the process --peer measures.
        qputenv("CLAUDE_CONFIG_DIR", QFile::encodeName(args[1]));
        UsageWorker worker(now);
        const ClaudeUsage usage = worker.computeClaude();
        std::printf("found %d, week %lld tokens\n", int(usage.found), qlonglong(usage.weekTokens));
        return 0;
    }
    if (!args.isEmpty() && args[0] == QLatin1String("--peer")) {
        int runs = 3;
        if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0) {
            runs = at + 1 < args.size() ? args[at + 1].toInt() : 0;
            if (runs <= 0) {
                std::fprintf(stderr, "--runs needs a count above 0\n");
                return 2;
            }
            args.remove(at, 2);
        }
        const qint64 megabytes = args.size() > 1 ? args[1].toLongLong() : 200;
        if (megabytes <= 0 || args.size() > 2) {
            std::fprintf(stderr, "usage: bench_usage --peer [MB] [--files N] [--runs R]\n");
            return 2;
        }
        return benchPeer(peer, home.path() + QStringLiteral("/logs"), megabytes, files, runs);
    }
    if ((args.size() == 2 || (args.size() == 3 && args[2] == QLatin1String("--refresh")))
        && args[0] == QLatin1String("--claude")) {
        benchClaude(args[1], args.size() == 3, now);
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("--codex")) {
        benchCodex(args[1], now);
        return 0;
    }
    if ((args.size() == 2 || args.size() == 3) && args[0] == QLatin1String("--write")) {
        write(args[1], args.size() == 3 ? args[2].toLongLong() : 1024, files);
        return 0;
    }
    const qint64 megabytes = args.isEmpty() ? 1024 : args[0].toLongLong();
    if (args.size() > 1 || megabytes <= 0) {
        std::fprintf(stderr, "usage: bench_usage [MB] [--files N] | --peer [MB] [--files N] [--runs R] | --claude DIR [--refresh] [--at ISO] | --codex DIR [--at ISO] | --write DIR "
                             "[MB] [--files N]\n");
        return 2;
    }
    const QString logs = home.path() + QStringLiteral("/logs");
    write(logs, megabytes, files);
    benchClaude(logs + QStringLiteral("/claude"), true, now);
    benchCodex(logs + QStringLiteral("/codex"), now);
    return 0;
}
