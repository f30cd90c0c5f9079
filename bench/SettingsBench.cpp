// The settings window on a private Xvfb, as the application opens it: SettingsOpener::open
// ("settings") creating SettingsWindow.qml in an engine that holds the window's stores, timed to
// the window's first frame; then a write of settingsPage, as another part of the app makes it,
// timed to the next frame with the new pane. Medians of the given number of rounds.
// Then the settings on a large file that is still read (1 MB: a long list the user keeps in
// it): the first read, as the app starts, and 10000 reads of declared settings after it, with how
// often the file was read.
// Then whole processes beside a usual settings file: the app's start (to its pid file) and
// `brask later list`, with a 10 MB settings file (past the bound: set aside at each start, as
// the file is written anew before each run) and one just under the bound, each as a ratio to
// the usual file's median.
// Run: build/bench/bench_settings [rounds, default 20]

#include "App/SceneGraphChoice.h"
#include "App/SettingsOpener.h"
#include "Custom/CustomWidgetStore.h"
#include "Notch/NotchModel.h"
#include "Notch/SymbolImageProvider.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsPanes.h"
#include "Support/Defaults.h"
#include "Support/DefaultsFileReads.h"
#include "Support/Settings/AppSettings.h"
#include "Support/Settings/NotchSettings.h"
#include "Support/AtomicFile.h"
#include "Usage/UsageStore.h"
#include "Views/ViewSingletons.h"
#include "PrivateDisplay.h"
#include "PrivateHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Runs the event loop until `window` has drawn a frame; the milliseconds since `clock` started.
double untilFrame(QQuickWindow* window, const QElapsedTimer& clock)
{
    QEventLoop loop;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// A settings file of about `megabytes` MB: the usual keys and a long list of the user's things.
QByteArray largeSettings(int megabytes)
{
    QByteArray list;
    for (int i = 0; list.size() < megabytes * 1'000'000; ++i)
        list += (i ? ",\n    \"" : "\"") + QByteArray::number(i) + QByteArray(96, 'x') + '"';
    return R"({"notchScale": 1.15, "notchStyle": "plum", "hiddenTabs": ["media"], "openOnHover": false,
  "pickedColors": [
    )" + list
        + "\n  ]\n}\n";
}

// The largest settings file that is still read (a larger one is set aside unread).
QByteArray underTheBound()
{
    QByteArray bytes = largeSettings(1);
    while (bytes.size() + 1'100'000 < maxSettingsFileBytes)
        bytes = largeSettings(int(bytes.size() / 1'000'000) + 1);
    return bytes.size() < maxSettingsFileBytes ? bytes : largeSettings(1);
}

// The first read and the reads after it, on a large file.
void largeFile(const QString& folder)
{
    const QString path = folder + QStringLiteral("/large/settings.json");
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray bytes = underTheBound();
    if (!AtomicFile::write(path, bytes)) {
        std::fprintf(stderr, "couldn't write %s\n", qPrintable(path));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    Defaults defaults(path);
    const bool hover = defaults.get(Settings::openOnHover);
    const double first = double(clock.nsecsElapsed()) / 1e6;
    constexpr int gets = 10000;
    clock.restart();
    int seen = hover ? 1 : 0;
    for (int i = 0; i < gets; ++i) {
        switch (i % 4) {
        case 0: seen += defaults.get(Settings::notchScale) > 1 ? 1 : 0; break;
        case 1: seen += defaults.get(Settings::notchStyle).size(); break;
        case 2: seen += int(defaults.get(Settings::hiddenTabs).size()); break;
        default: seen += defaults.get(Settings::openOnHover) ? 1 : 0; break;
        }
    }
    const double each = double(clock.nsecsElapsed()) / 1e3 / gets;
    std::printf("%.1f MB settings file (%d checksum)\n", double(bytes.size()) / 1e6, seen);
    std::printf("start of the settings (first read): %7.1f ms          (goal < 300 ms)   %s\n", first, first < 300 ? "ok" : "OVER");
    std::printf("one read after it, of %d:        %7.2f us          (goal < 10 us)    %s\n", gets, each, each < 10 ? "ok" : "OVER");
    std::printf("the file read:                      %7lld times        (goal 1)          %s\n", qlonglong(fileReadsOf(defaults)),
                fileReadsOf(defaults) == 1 ? "ok" : "OVER");
}

double sinceMs(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// One start of the app in `home` with `settings` as its settings file, timed from the spawn to
// the test probe's first answer, which its UI thread gives once the start is through; the app is
// stopped again before the next one.
double appStart(const QString& home, const QByteArray& settings)
{
    const QString config = home + QStringLiteral("/.config/halvane/settings.json");
    QDir().mkpath(QFileInfo(config).absolutePath());
    AtomicFile::write(config, settings);
    const QString probe = home + QStringLiteral("/probe/socket");
    QDir().mkpath(QFileInfo(probe).absolutePath());
    QFile::setPermissions(QFileInfo(probe).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVANE_TEST_PROBE"), probe);
    app.setProcessEnvironment(env);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    app.start(QStringLiteral(HALVANE_BINARY), {});
    if (!app.waitForStarted())
        return -1;
    double took = -1;
    QLocalSocket link;
    while (clock.elapsed() < 60000 && took < 0) {
        if (link.state() != QLocalSocket::ConnectedState) {
            link.connectToServer(probe);
            if (!link.waitForConnected(100)) {
                QThread::usleep(2000);
                continue;
            }
            link.write("ping\n");
            link.flush();
        }
        if (link.waitForReadyRead(100) && link.canReadLine())
            took = sinceMs(clock);
    }
    link.disconnectFromServer();
    app.terminate();
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished();
    }
    return took;
}

double braskLaterList(const QString& home, const QByteArray& settings)
{
    const QString config = home + QStringLiteral("/.config/halvane/settings.json");
    QDir().mkpath(QFileInfo(config).absolutePath());
    AtomicFile::write(config, settings);
    QProcess brask;
    brask.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    brask.start(QStringLiteral(HALVANE_BINARY), {QStringLiteral("brask"), QStringLiteral("later"), QStringLiteral("list")});
    brask.waitForFinished(60000);
    return sinceMs(clock);
}

// The app's start and `brask later list` on a usual settings file, a 10 MB one and one just under
// the bound, runs interleaved so that the machine's load hits them alike.
void largeFileProcesses(const QString& home, int rounds)
{
    const QByteArray usual = R"({"onboarded": true, "notchScale": 1.15, "pickedColors": ["#ff0000"]})";
    QByteArray underBound = underTheBound();
    underBound.replace("{\"notchScale\"", "{\"onboarded\": true, \"notchScale\"");
    QByteArray tenMB = largeSettings(10);
    tenMB.replace("{\"notchScale\"", "{\"onboarded\": true, \"notchScale\"");
    struct Case {
        const char* label;
        const QByteArray* bytes;
        QList<double> start, list;
    };
    std::vector<Case> cases{{"usual settings", &usual, {}, {}},
                            {"10 MB settings (set aside)", &tenMB, {}, {}},
                            {"settings just under the bound", &underBound, {}, {}}};
    std::printf("whole processes: %d rounds…\n", rounds);
    for (int round = 0; round < rounds; ++round) {
        for (Case& c : cases) {
            c.start << appStart(home, *c.bytes);
            c.list << braskLaterList(home, *c.bytes);
        }
    }
    const double baseStart = median(cases[0].start), baseList = median(cases[0].list);
    for (const Case& c : cases) {
        const double start = median(c.start), list = median(c.list);
        std::printf("%-30s (%4.1f MB): app start %7.1f ms %5.2fx   brask later list %6.1f ms %5.2fx   (goal <= 1.5x)  %s\n",
                    c.label, double(c.bytes->size()) / 1e6, start, start / baseStart, list, list / baseList,
                    start / baseStart <= 1.5 && list / baseList <= 1.5 ? "ok" : "OVER");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    usePrivateHome(home);
    Xvfb xvfb;
    if (!usePrivateDisplay(xvfb))
        return 1;
    // The scene graph the app would choose on this display, as every window of the app draws with it.
    SceneGraphChoice::applyBeforeApplication();
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    largeFile(home.path());
    {
        // A home of its own for the processes, with a bus of their own.
        QTemporaryDir processHome;
        QProcess bus;
        bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
        if (bus.waitForStarted() && bus.waitForReadyRead(5000)) {
            const QByteArray address = bus.readLine().trimmed();
            const QByteArray ownHome = qgetenv("HOME"), ownConfig = qgetenv("XDG_CONFIG_HOME"), ownBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
            qputenv("HOME", QFile::encodeName(processHome.path()));
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(processHome.path()) + "/.config");
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
            largeFileProcesses(processHome.path(), std::max(3, rounds / 2));
            qputenv("HOME", ownHome);
            qputenv("XDG_CONFIG_HOME", ownConfig);
            qputenv("DBUS_SESSION_BUS_ADDRESS", ownBus);
        } else {
            std::fprintf(stderr, "dbus-daemon is needed for the whole processes' figures\n");
        }
        bus.kill();
        bus.waitForFinished();
    }

    CustomWidgetStore custom{Defaults::shared()};
    NotchModel model{Defaults::shared()};
    UsageStore usage{Defaults::shared()};
    SettingsHost host;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    ViewSingletons::provide(engine, &custom);
    ViewSingletons::provide(engine, &model);
    ViewSingletons::provide(engine, &usage);
    ViewSingletons::provide(engine, &host);
    const std::unique_ptr<SettingsPanes> panes(SettingsPanes::withoutApp(Defaults::shared(), &model, &custom, &usage, nullptr));
    ViewSingletons::provide(engine, panes.get());

    const QStringList pages = {"general", "tabs", "agents", "usage", "clipboard", "later", "about"};
    QList<double> opens;
    QList<double> changes;
    std::printf("settings window: %d rounds…\n", rounds);
    for (int round = 0; round < rounds; ++round) {
        Defaults::shared().set(Settings::settingsPage, QStringLiteral("general"));
        std::unique_ptr<QQuickWindow> window;
        QElapsedTimer clock;
        clock.start();
        SettingsOpener::open(QStringLiteral("settings"), [&](const QString&) {
            QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Halvane/SettingsWindow.qml")));
            window.reset(qobject_cast<QQuickWindow*>(component.create()));
            if (!window) {
                std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
                return;
            }
            window->setObjectName(QStringLiteral("settings"));
            window->show();
        });
        if (!window)
            return 1;
        opens.append(untilFrame(window.get(), clock));

        clock.restart();
        Defaults::shared().set(Settings::settingsPage, pages.at(1 + round % (pages.size() - 1)));
        changes.append(untilFrame(window.get(), clock));
        window->hide();
    }
    const double open = median(opens);
    const double change = median(changes);
    std::printf("open to first frame:        %7.1f ms median   (goal < 300 ms)   %s\n", open, open < 300 ? "ok" : "OVER");
    std::printf("page change to first frame: %7.1f ms median   (goal < 50 ms)    %s\n", change, change < 50 ? "ok" : "OVER");
    return 0;
}
