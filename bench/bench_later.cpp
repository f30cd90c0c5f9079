// Later list figures: 1,000 `brask later add` calls, one after another, while the app's own
// Later store (started, as in the app) adds an item of its own every 100 ms (far above a
// person's pace) and runs its file check. Reports the items lost (goal 0) and the time per call
// (median, p90, max).
// Runs in its own temporary HOME.
#include "Widgets/LaterStore.h"
#include "PrivateHome.h"
#include "Support/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Calls = 1000;

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    usePrivateHome(home);
    QCoreApplication app(argc, argv);
    QDir().mkpath(home.path() + QStringLiteral("/.halvane"));

    LaterStore store{Defaults::shared()};
    store.start();
    int appAdds = 0;
    QTimer appTimer;
    QObject::connect(&appTimer, &QTimer::timeout, [&] {
        store.add(QStringLiteral("from the app %1").arg(appAdds++), QStringLiteral("typed"));
    });
    appTimer.start(100);

    std::vector<double> samples;
    samples.reserve(Calls);
    int failed = 0;
    for (int i = 0; i < Calls; ++i) {
        QProcess call;
        call.setProgram(QStringLiteral(HALVANE_BINARY));
        call.setArguments({QStringLiteral("brask"), QStringLiteral("later"), QStringLiteral("add"),
                           QStringLiteral("from the tool %1 #bench").arg(i)});
        QEventLoop loop;
        QObject::connect(&call, &QProcess::finished, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        call.start();
        loop.exec(); // the app's store keeps adding meanwhile
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (call.exitStatus() != QProcess::NormalExit || call.exitCode() != 0)
            ++failed;
    }
    appTimer.stop();

    LaterStore check{Defaults::shared()};
    check.load();
    const int expected = Calls + appAdds;
    const int lost = expected - int(check.items().size());
    store.checkFile();
    std::printf("brask later add x %d racing the app's store (%d adds of its own): lost %d of %d items (goal 0), "
                "app sees %lld, failed calls %d\n",
                Calls, appAdds, lost, expected, qint64(store.items().size()), failed);
    std::printf("time per call: median %.1f ms, p90 %.1f ms, max %.1f ms (list grew to %d items)\n",
                percentile(samples, 0.5), percentile(samples, 0.9), percentile(samples, 1.0), expected);
    return lost == 0 && failed == 0 ? 0 : 1;
}
