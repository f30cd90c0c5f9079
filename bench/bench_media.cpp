// Now-playing figures, each beside its goal:
// 1. Refresh time with ten players on a private session bus, all paused so every one is asked:
//    200 refreshes, median and p99 (goal p99 < 50 ms). The players answer from a child process,
//    as real players do.
// 2. The real executable on a private Xvfb with a player playing: its CPU share over the given
//    seconds with the notch closed (the media live activity's equalizer), then open on the Now
//    Playing tab (scrubber and equalizer); goals < 3 % and < 8 % of one core.
// Runs in its own temporary HOME. Run: build/bench/bench_media [seconds per CPU figure, default 60]
#include "Support/Defaults.h"
#include "Support/Settings/OnboardingSettings.h"
#include "Widgets/FakeMprisPlayer.h"
#include "Widgets/MediaStore.h"
#include "Widgets/PrivateBus.h"
#include "PrivateHome.h"
#include "ProcessCpu.h"
#include "Xvfb.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuOver(qint64 pid, int seconds)
{
    const double before = processCpu(pid).own;
    QElapsedTimer clock;
    clock.start();
    wait(seconds * 1000);
    return (processCpu(pid).own - before) / (double(clock.elapsed()) / 1000.0) * 100.0;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

bool refreshOnce(MediaStore& store)
{
    QEventLoop loop;
    bool done = false;
    const auto connection = QObject::connect(&store, &MediaStore::refreshed, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    store.refreshFromPlayers();
    if (!done)
        loop.exec();
    QObject::disconnect(connection);
    return done;
}

const char* verdict(bool ok) { return ok ? "ok" : "OVER"; }

// The child: `count` players until it is stopped.
int hostPlayers(int count, const QString& status)
{
    std::vector<std::unique_ptr<FakeMprisPlayer>> players;
    for (int i = 0; i < count; ++i)
        players.push_back(std::make_unique<FakeMprisPlayer>(
            QStringLiteral("bench%1").arg(i),
            QList<FakeMprisPlayer::Track>{{QStringLiteral("Track %1").arg(i), QStringLiteral("Artist"), QStringLiteral("Album"), 200'000'000, {}}},
            status));
    std::printf("ready\n");
    std::fflush(stdout);
    return qApp->exec();
}

bool startPlayers(QProcess& child, int count, const QString& status)
{
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--players"), QString::number(count), status});
    return child.waitForStarted(5000) && child.waitForReadyRead(10000);
}

int refreshTimes()
{
    QProcess players;
    if (!startPlayers(players, 10, QStringLiteral("Paused"))) {
        std::fprintf(stderr, "the players didn't start\n");
        return 1;
    }
    MediaStore store;
    store.start();
    std::vector<double> samples;
    for (int i = 0; i < 220; ++i) {
        QElapsedTimer t;
        t.start();
        if (!refreshOnce(store)) {
            std::fprintf(stderr, "a refresh didn't end\n");
            return 1;
        }
        if (i >= 20) // the first ones warm the bus's name cache
            samples.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double p99 = percentile(samples, 0.99);
    std::printf("refresh, 10 players:            median %.2f ms, p99 %.2f ms over %zu   (goal p99 < 50 ms)   %s\n",
                percentile(samples, 0.5), p99, samples.size(), verdict(p99 < 50));
    players.terminate();
    players.waitForFinished(3000);
    return 0;
}

int applicationCpu(int seconds)
{
    Xvfb xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "couldn't start Xvfb\n");
        return 1;
    }
    QProcess player;
    if (!startPlayers(player, 1, QStringLiteral("Playing"))) {
        std::fprintf(stderr, "the player didn't start\n");
        return 1;
    }
    Defaults::shared().set(Settings::onboarded, true);
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.start(QStringLiteral(HALVANE_BINARY), {});
    if (!app.waitForStarted(5000)) {
        std::fprintf(stderr, "couldn't start %s\n", HALVANE_BINARY);
        return 1;
    }
    const qint64 pid = app.processId();
    movePointerTo(200, 900);
    std::printf("application: settling for 10 s, then %d s per CPU figure…\n", seconds);
    std::fflush(stdout);
    wait(10000);
    const double closed = cpuOver(pid, seconds);
    std::printf("CPU, playing, notch closed:     %5.2f %% of one core   (goal < 3 %%)   %s\n", closed, verdict(closed < 3));

    // A second launch hands the link to the running app, which opens the tab.
    QProcess link;
    link.setProcessEnvironment(environment);
    link.start(QStringLiteral(HALVANE_BINARY), {QStringLiteral("halvane://open?tab=media")});
    link.waitForFinished(10000);
    movePointerTo(960, 8);
    wait(1000);
    movePointerTo(960, 120);
    wait(2000);
    const double open = cpuOver(pid, seconds);
    std::printf("CPU, playing, Now Playing tab:  %5.2f %% of one core   (goal < 8 %%)   %s\n", open, verdict(open < 8));
    app.terminate();
    app.waitForFinished(5000);
    player.terminate();
    player.waitForFinished(3000);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--players") {
        QGuiApplication app(argc, argv);
        return hostPlayers(atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QTemporaryDir home;
    useWholePrivateHome(home);
    PrivateBus bus;
    if (!bus.ok()) {
        std::fprintf(stderr, "couldn't start a session bus (dbus-daemon)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    QGuiApplication app(argc, argv);
    if (int failed = refreshTimes())
        return failed;
    return applicationCpu(seconds);
}
