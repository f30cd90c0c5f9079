// Event spool figures: how fast a renamed event file changes a session through the folder
// watch (p50, p99 over 1,000 events; goal p99 under 50 ms), and how long a burst of 10,000
// files takes to apply, with proof that none was lost or applied twice (goal under 2 s).
// Runs in its own temporary HOME.
#include "Agents/AgentStore.h"
#include "Support/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

int sequence = 0;

// Writes one event the way the hook does: a hidden temporary name, then a rename.
void drop(const QJsonObject& event)
{
    const QDateTime at = QDateTime::currentDateTimeUtc();
    const QString name = QStringLiteral("%1%2-%3")
                             .arg(at.toSecsSinceEpoch())
                             .arg(at.time().msec() * 1000 + (sequence++ % 1000), 6, 10, QLatin1Char('0'))
                             .arg(4242);
    const QString temp = Paths::events() + QStringLiteral("/.") + name + QStringLiteral(".tmp");
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n');
    file.close();
    QFile::rename(temp, Paths::events() + QLatin1Char('/') + name + QStringLiteral(".json"));
}

// Runs the event loop until `done` holds or `timeoutMs` passes.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void latency(AgentStore& store)
{
    std::vector<double> samples;
    int lost = 0;
    for (int i = 0; i < 1000; ++i) {
        const bool working = i % 2 == 0;
        const QJsonObject payload{{"session_id", "bench"},
                                  {"hook_event_name", working ? "UserPromptSubmit" : "Stop"},
                                  {"prompt", "go"}};
        QElapsedTimer timer;
        timer.start();
        drop({{"agent", "claude"}, {"payload", payload}});
        const AgentState want = working ? AgentState::working : AgentState::done;
        if (!waitFor([&] { return !store.sessions().isEmpty() && store.sessions().first().state == want; }, 5000))
            ++lost;
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("latency over 1000 events: p50 %.2f ms, p99 %.2f ms, max %.2f ms, missed %d (goal: p99 under 50 ms)\n",
                percentile(samples, 0.50), percentile(samples, 0.99), percentile(samples, 1.0), lost);
}

void burst(AgentStore& store)
{
    constexpr int count = 10000;
    QHash<QString, int> applied;
    int calls = 0;
    QObject::connect(&store, &AgentStore::pushReceived, [&](const QJsonObject& payload, const QDateTime&) {
        ++calls;
        ++applied[payload.value("id").toString()];
    });
    QElapsedTimer timer;
    timer.start();
    double writeMs = 0;
    std::thread writer([&writeMs] {
        QElapsedTimer writing;
        writing.start();
        for (int i = 0; i < count; ++i)
            drop({{"agent", "push"}, {"payload", QJsonObject{{"id", QString::number(i)}, {"text", "x"}}}});
        writeMs = double(writing.nsecsElapsed()) / 1e6;
    });
    const bool all = waitFor([&] { return calls >= count; }, 30000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    writer.join();
    waitFor([] { return false; }, 500); // let late watcher signals and a tick show any double
    store.processEvents(AgentStore::noLimit);
    int doubled = 0;
    for (int n : applied)
        doubled += n > 1 ? n - 1 : 0;
    std::printf("burst of %d files: all applied in %.0f ms%s (the writer itself took %.0f ms); lost %d, doubled %d "
                "(goal: under 2000 ms, 0, 0)\n",
                count, ms, all ? "" : " (timed out)", writeMs, count - int(applied.size()), doubled);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/halvane-bench-XXXXXX"));
    qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    Paths::ensureDirectories();

    AgentStore store;
    store.start();
    latency(store);
    burst(store);
    return 0;
}
