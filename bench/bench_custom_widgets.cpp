// 50 widgets at the shortest refresh (2 s) for a while (60 s unless a number of seconds is
// given): the app's own CPU beyond the scripts, the scheduler's tick lateness and how long a
// due widget waits for its run (p50/p99), and the app's own CPU per run (start the script, read
// its output, parse it; goal ≤ 1 ms) beside the script's own. The bench holds as much memory
// as the app does with the notch closed (80 MB, touched), since what starting a child costs
// can grow with the parent's size. Then `brask validate` of one widget
// (median of 15) beside the widget script's own run time.
#include "Custom/CustomWidget.h"
#include "Custom/CustomWidgetStore.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

void writeWidget(const QString& name)
{
    const QString dir = Paths::widgets() + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    QFile manifest(dir + QStringLiteral("/widget.json"));
    manifest.open(QIODevice::WriteOnly);
    manifest.write(R"({"title":"Bench","entry":"run.sh","refresh":"2s"})");
    manifest.close();
    QFile script(dir + QStringLiteral("/run.sh"));
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\necho '{\"type\":\"progress\",\"value\":42,\"label\":\"CPU\"}'\n");
    script.close();
    script.setPermissions(QFile::Permissions(0x7700));
}

double medianMs(const QString& program, const QStringList& arguments, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(60000);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return percentile(times, 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    QCoreApplication app(argc, argv);
    std::vector<char> appSized(80u << 20);
    std::fill(appSized.begin(), appSized.end(), char(1));
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;

    for (int i = 0; i < 50; ++i)
        writeWidget(QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0')));
    CustomWidgetStore store{Defaults::shared()};
    store.scan();
    int runs = 0;
    for (CustomWidget* w : store.widgets())
        QObject::connect(w, &CustomWidget::lastRunChanged, [&runs] { ++runs; });

    std::vector<double> tickLateness;
    std::vector<double> dueWait;
    QElapsedTimer clock;
    qint64 nextTick = 1000;
    QTimer ticker; // the store's own one-second timer, observed from outside
    ticker.setTimerType(Qt::CoarseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        tickLateness.push_back(double(clock.elapsed() - nextTick));
        nextTick += 1000;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (CustomWidget* w : store.widgets()) {
            if (!w->running() && w->lastRun())
                dueWait.push_back(std::max(0.0, double(w->lastRun()->msecsTo(now)) - w->interval() * 1000.0));
        }
        store.tick(now);
    });
    const double selfBefore = cpuSeconds(RUSAGE_SELF);
    clock.start();
    ticker.start(1000);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const double self = cpuSeconds(RUSAGE_SELF) - selfBefore;
    const double children = cpuSeconds(RUSAGE_CHILDREN);

    // Only the waits of widgets that were due count: those are the ones the scheduler served late.
    std::vector<double> late;
    std::copy_if(dueWait.begin(), dueWait.end(), std::back_inserter(late), [](double v) { return v > 0; });
    std::printf("widgets: 50 at 2s for %.0fs\n", wall);
    std::printf("app CPU beyond the scripts: %.2f%% of one core (scripts: %.2f%%)\n", 100 * self / wall, 100 * children / wall);
    std::printf("per run: the app's own %.2f ms of CPU (goal <= 1 ms) %s, the script's %.2f ms; %d runs\n",
                runs ? 1000 * self / runs : 0.0, runs && 1000 * self / runs <= 1 ? "ok" : "OVER",
                runs ? 1000 * children / runs : 0.0, runs);
    std::printf("tick lateness: p50 %.1f ms, p99 %.1f ms\n", percentile(tickLateness, 0.5), percentile(tickLateness, 0.99));
    std::printf("due widget's wait for its run: p50 %.0f ms, p99 %.0f ms (the one-second tick bounds it)\n",
                percentile(late, 0.5), percentile(late, 0.99));

    const QString widget = Paths::widgets() + QStringLiteral("/w00");
    const double script = medianMs(widget + QStringLiteral("/run.sh"), {}, 15);
    const double validate = medianMs(QStringLiteral(HALVANE_BINARY), {QStringLiteral("brask"), QStringLiteral("validate"), widget}, 15);
    std::printf("brask validate: median %.1f ms; the script alone: median %.1f ms\n", validate, script);
    return 0;
}
