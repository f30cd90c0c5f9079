// A seeded monkey on the running app: the app runs as its own process on a private Xvfb with
// openbox and its test probe on (src/App/TestProbe.h), and for the given minutes random input
// reaches it through XTEST as a restless user's would: pointer moves, clicks (left and right),
// drags, files dropped from another program, the wheel, keys and key combinations, halvane: links
// and the tray's actions. Most of it lands on the app's windows and the controls the probe lists,
// the rest anywhere on the screen, the notch's hot edge included. After every step the same checks
// as the walker test's: no Qt or QML warning and no script error in the app's log (any one makes
// the run exit with 1), the process alive (a crash is counted, fails the run, and the app is
// started again; a Quit a step reached is counted apart and the app started again), the UI
// thread answering within 100 ms. The app's RSS and CPU are sampled from outside every 10 s (a
// rise of 10 MB or more is printed with the steps that came before it). The seed is printed
// first; the same seed replays the same choices.
// Run: build/bench/bench_monkey [minutes, default 20] [seed]

#include "OutsideProcess.h"
#include "PrivateDisplay.h"
#include "PrivateHome.h"
#include "ProcessCpu.h"
#include "ProbedApp.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// An X error on a request of the hand's (a window gone under the pointer) is said on stderr and
// the run goes on, where Xlib's own handler would end the bench.
int reportXError(Display* display, XErrorEvent* error)
{
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d)\n", text, int(error->request_code));
    return 0;
}

struct Target {
    QPoint at;
    QString what; // the control's path, or a place's name
};

class Monkey {
public:
    Monkey(ProbedApp& app, Hand& hand, std::mt19937& rng, const QString& files)
        : m_app(app)
        , m_hand(hand)
        , m_rng(rng)
        , m_files(files)
    {
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }

    // Somewhere worth acting on: a listed control mostly, else a point in a shown window, else
    // anywhere on screen (the notch's hot edge among those).
    Target target()
    {
        const QJsonObject items = m_app.ask("items");
        const QJsonArray controls = items.value(QStringLiteral("items")).toArray();
        const QJsonArray windows = items.value(QStringLiteral("windows")).toArray();
        const int roll = pick(100);
        if (roll < 55 && !controls.isEmpty()) {
            const QJsonObject c = controls.at(pick(int(controls.size()))).toObject();
            const QJsonArray at = c.value(QStringLiteral("at")).toArray();
            // Quitting ends the run, not a fault: the monkey leaves it alone.
            if (at.size() == 2 && !c.value(QStringLiteral("text")).toString().startsWith(QLatin1String("Quit")))
                return {QPoint(at.at(0).toInt(), at.at(1).toInt()), c.value(QStringLiteral("path")).toString()};
        }
        if (roll < 85 && !windows.isEmpty()) {
            const QJsonObject w = windows.at(pick(int(windows.size()))).toObject();
            const QJsonArray r = w.value(QStringLiteral("rect")).toArray();
            const int width = std::max(1, r.at(2).toInt()), height = std::max(1, r.at(3).toInt());
            return {QPoint(r.at(0).toInt() + pick(width), r.at(1).toInt() + pick(height)),
                    w.value(QStringLiteral("id")).toString()};
        }
        if (roll < 93)
            return {QPoint(860 + pick(200), pick(6)), QStringLiteral("the notch's edge")};
        return {QPoint(pick(1920), pick(1080)), QStringLiteral("the screen")};
    }

    // One random step; returns what it did.
    QString step()
    {
        const int roll = pick(1000);
        if (roll < 220) {
            const Target t = target();
            m_hand.move(t.at.x(), t.at.y());
            return QStringLiteral("move to ") + t.what;
        }
        if (roll < 500) {
            const Target t = target();
            const unsigned int button = chance(0.12) ? 3 : 1;
            m_hand.click(t.at.x(), t.at.y(), button);
            if (chance(0.1)) { // a double click
                QThread::msleep(60);
                m_hand.click(t.at.x(), t.at.y(), button);
            }
            return QStringLiteral("click %1 on %2").arg(button).arg(t.what);
        }
        if (roll < 580) {
            const Target from = target();
            const QPoint to = from.at + QPoint(pick(400) - 200, pick(300) - 150);
            m_hand.move(from.at.x(), from.at.y());
            m_hand.button(1, true);
            for (int i = 1; i <= 8; ++i) {
                QThread::msleep(25);
                m_hand.move(from.at.x() + (to.x() - from.at.x()) * i / 8, from.at.y() + (to.y() - from.at.y()) * i / 8);
            }
            m_hand.button(1, false);
            return QStringLiteral("drag from ") + from.what;
        }
        if (roll < 610)
            return drop();
        if (roll < 700) {
            const Target t = target();
            m_hand.move(t.at.x(), t.at.y());
            const int notches = pick(7) - 3;
            m_hand.wheel(notches == 0 ? 1 : notches);
            return QStringLiteral("wheel %1 over %2").arg(notches).arg(t.what);
        }
        if (roll < 900) {
            static const QStringList keys{
                QStringLiteral("Escape"), QStringLiteral("Return"), QStringLiteral("Tab"), QStringLiteral("shift+Tab"),
                QStringLiteral("Up"), QStringLiteral("Down"), QStringLiteral("Left"), QStringLiteral("Right"),
                QStringLiteral("BackSpace"), QStringLiteral("Delete"), QStringLiteral("space"), QStringLiteral("ctrl+k"),
                QStringLiteral("ctrl+z"), QStringLiteral("ctrl+shift+z"), QStringLiteral("ctrl+c"), QStringLiteral("ctrl+v"),
                QStringLiteral("ctrl+a"), QStringLiteral("ctrl+1"), QStringLiteral("ctrl+3"), QStringLiteral("ctrl+Tab"),
                QStringLiteral("ctrl+alt+space"), QStringLiteral("Home"), QStringLiteral("End"), QStringLiteral("a"),
                QStringLiteral("t"), QStringLiteral("7"), QStringLiteral("shift+2"), QStringLiteral("Page_Down")};
            if (chance(0.25)) {
                static const QStringList words{QStringLiteral("later today"), QStringLiteral("call Sam at 9"),
                                               QStringLiteral("2 plus 3"), QStringLiteral("settings"),
                                               QStringLiteral("capture"), QStringLiteral("x")};
                const QString word = words.at(pick(int(words.size())));
                m_hand.type(word);
                return QStringLiteral("type \"%1\"").arg(word);
            }
            const QString key = keys.at(pick(int(keys.size())));
            m_hand.key(key);
            return QStringLiteral("key ") + key;
        }
        if (roll < 960) {
            static const QStringList links{
                QStringLiteral("halvane://toggle"), QStringLiteral("halvane://close"), QStringLiteral("halvane://settings"),
                QStringLiteral("halvane://open?tab=later"), QStringLiteral("halvane://open?tab=tools"),
                QStringLiteral("halvane://open?tab=clipboard"), QStringLiteral("halvane://open?tab=reminders"),
                QStringLiteral("halvane://open?tab=focus"), QStringLiteral("halvane://open?tab=screenshots"),
                QStringLiteral("halvane://open?tab=Nowhere"), QStringLiteral("halvane://jump?pid=1")};
            const QString url = links.at(pick(int(links.size())));
            QProcess second;
            second.start(QStringLiteral(HALVANE_BINARY), {url});
            const qint64 pid = second.processId();
            Started::add(pid);
            if (!second.waitForFinished(10000))
                stop(second);
            Started::remove(pid);
            return QStringLiteral("link ") + url;
        }
        static const QList<QByteArray> actions{"welcome", "sendFeedback", "reportBug", "newWidget", "capture",
                                               "checkForUpdates", "widgetsFolder", "toggle", "settings"};
        const QByteArray action = actions.at(pick(int(actions.size())));
        m_app.ask("perform " + action);
        return QStringLiteral("tray ") + QString::fromLatin1(action);
    }

private:
    // Files dragged from another program and let go somewhere, the notch's edge first, as
    // a file manager's drag does.
    QString drop()
    {
        static const QStringList names{QStringLiteral("shot.png"), QStringLiteral("notes.txt")};
        const QString file = m_files + QLatin1Char('/') + names.at(pick(int(names.size())));
        QProcess source;
        source.start(QStringLiteral(HALVANE_DRAG_SOURCE), {file, QStringLiteral("40"), QStringLiteral("700"), QStringLiteral("160"), QStringLiteral("120")});
        const qint64 pid = source.processId();
        Started::add(pid);
        const auto ended = [&source, pid] {
            Started::remove(pid);
            source.kill();
            source.waitForFinished();
        };
        if (!source.waitForReadyRead(5000)) {
            ended();
            return QStringLiteral("drop (no drag source)");
        }
        m_hand.move(120, 760);
        QThread::msleep(100);
        m_hand.button(1, true);
        for (int i = 0; i < 4; ++i) {
            QThread::msleep(40);
            m_hand.move(124 + i * 4, 760);
        }
        m_hand.move(960, 4);
        QThread::msleep(900);
        const Target to = target();
        m_hand.move(to.at.x(), to.at.y());
        QThread::msleep(300);
        m_hand.move(to.at.x() + 2, to.at.y());
        QThread::msleep(200);
        m_hand.button(1, false);
        if (!source.waitForFinished(7000))
            ended();
        Started::remove(pid);
        return QStringLiteral("drop %1 on %2").arg(QFileInfo(file).fileName(), to.what);
    }

    ProbedApp& m_app;
    Hand& m_hand;
    std::mt19937& m_rng;
    QString m_files;
};

} // namespace

constexpr char usage[] = "Usage: bench_monkey [minutes] [seed]\n"
                         "A seeded monkey on the app, run as its own process on a private Xvfb with openbox: random input\n"
                         "through XTEST, checked after every step; RSS and CPU sampled from outside.\n"
                         "  minutes  how long it runs (at least 0.1, default 20)\n"
                         "  seed     replays the choices of an earlier run (default: a new one, printed first)\n";

int main(int argc, char** argv)
{
    if (Started::askedForHelp(argc, argv, usage))
        return 0;
    bool minutesOk = true, seedOk = true;
    const double minutes = argc > 1 ? std::max(0.1, QByteArray(argv[1]).toDouble(&minutesOk)) : 20.0;
    const quint32 seed = argc > 2 ? QByteArray(argv[2]).toUInt(&seedOk) : QRandomGenerator::system()->generate();
    if (!minutesOk || !seedOk || argc > 3) {
        std::fprintf(stderr, "bench_monkey: unknown arguments\n%s", usage);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Started::endWithTheBench();
    std::printf("seed %u (replay: bench_monkey %g %u)\n", seed, minutes, seed);

    QTemporaryDir home, folder;
    useWholePrivateHome(home);
    QDir().mkpath(home.filePath(QStringLiteral("Pictures/Screenshots")));
    if (!writeSettings(home, R"({"onboarded": true, "peekOnApproval": false})"))
        return 1;
    Xvfb xvfb;
    if (!usePrivateDisplay(xvfb))
        return 1;
    Started::add(xvfb.pid());
    QCoreApplication core(argc, argv);
    QProcess wm;
    if (!startTool(wm, QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}))
        return 1;
    sleepMs(1500);
    // What the drops carry.
    {
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(30, 120, 200));
        picture.save(folder.filePath(QStringLiteral("shot.png")));
        QFile notes(folder.filePath(QStringLiteral("notes.txt")));
        if (notes.open(QIODevice::WriteOnly))
            notes.write("monkey notes\n");
    }
    Hand hand;
    XSetErrorHandler(reportXError);
    ProbedApp app;
    qint64 appPid = 0;
    const auto startApp = [&app, &folder, &appPid] {
        Started::remove(appPid);
        const bool started = app.start(QStringLiteral(HALVANE_BINARY), folder.path());
        appPid = app.pid();
        Started::add(appPid);
        return started;
    };
    if (!hand.ok() || !startApp()) {
        std::fprintf(stderr, "couldn't start the app\n");
        return 1;
    }
    std::printf("load at start: %s\n", qPrintable(load()));
    sleepMs(2000);
    app.newLog();

    std::mt19937 rng(seed);
    Monkey monkey(app, hand, rng, folder.path());
    QMap<QString, int> faults; // a fault's line → how often
    QMap<QString, qint64> firstStep;
    QStringList recent;
    QStringList sinceSample; // what the steps since the last sample did, for a jump in RSS
    int steps = 0, crashes = 0, quits = 0, stalls = 0;
    double worstMs = 0, worstOwnMs = 0, cpuStart = processCpu(app.pid()).own, rssPeak = 0, rssFirst = 0, rssLast = 0;
    qint64 cpuWall = 0;
    double cpuSum = 0;
    QElapsedTimer clock, sample, wall;
    clock.start();
    sample.start();
    wall.start();
    const qint64 end = qint64(minutes * 60000);
    while (clock.elapsed() < end) {
        const QString did = monkey.step();
        ++steps;
        recent << QStringLiteral("%1: %2").arg(steps).arg(did);
        sinceSample << recent.last();
        if (recent.size() > 8)
            recent.removeFirst();
        QThread::msleep(40 + monkey.pick(160));
        if (!app.alive()) {
            // A Quit the monkey reached by keys or a click in a window (the About pane's button,
            // the menu's item) ends the app as it should: started again, not a crash.
            if (app.quit())
                ++quits;
            else
                ++crashes;
            std::printf("step %d: the app %s; the steps before:\n  %s\n", steps, qPrintable(app.exitDescription()),
                        qPrintable(recent.join(QStringLiteral("\n  "))));
            const QStringList log = app.newLog();
            for (const QString& line : log.mid(std::max<qsizetype>(0, log.size() - 20)))
                std::printf("  log: %s\n", qPrintable(line));
            if (!startApp())
                return 1;
            cpuStart = processCpu(app.pid()).own;
            wall.restart();
            continue;
        }
        const auto answer = app.responsive();
        if (!answer || answer->wallMs > ProbedApp::kFrameBudgetMs) {
            ++stalls;
            std::printf("step %d: the UI thread took %s after: %s\n", steps, qPrintable(ProbedApp::describe(answer)),
                        qPrintable(did));
        }
        worstMs = std::max(worstMs, answer ? answer->wallMs : 5000.0);
        worstOwnMs = std::max(worstOwnMs, answer ? answer->ownMs : 5000.0);
        for (const QString& line : ProbedApp::faults(app.newLog())) {
            if (!faults.contains(line)) {
                firstStep[line] = steps;
                std::printf("step %d: %s\n  after:\n  %s\n", steps, qPrintable(line),
                            qPrintable(recent.join(QStringLiteral("\n  "))));
            }
            ++faults[line];
        }
        // A modal dialog left open stops the rest of the app taking input: closed as Escape would.
        if (monkey.chance(0.3))
            app.ask("dismiss");
        if (sample.elapsed() >= 10000) {
            const Memory m = memory(app.pid());
            const double cpu = processCpu(app.pid()).own;
            const double pct = (cpu - cpuStart) / (double(wall.elapsed()) / 1000.0) * 100.0;
            cpuSum += pct * double(sample.elapsed());
            cpuWall += sample.elapsed();
            cpuStart = cpu;
            wall.restart();
            if (rssLast > 0 && m.rssMB - rssLast >= 10)
                std::printf("RSS rose %.1f MB over these steps:\n  %s\n", m.rssMB - rssLast,
                            qPrintable(sinceSample.join(QStringLiteral("\n  "))));
            sinceSample.clear();
            if (rssFirst == 0)
                rssFirst = m.rssMB;
            rssLast = m.rssMB;
            rssPeak = std::max(rssPeak, m.rssMB);
            // The windows shown: each holds its scene (the editor its picture) while it is open.
            QStringList shown;
            for (const QJsonValue& w : app.ask("items").value(QStringLiteral("windows")).toArray())
                shown << w.toObject().value(QStringLiteral("id")).toString();
            std::printf("%5.1f min: %d steps, RSS %.1f MB, CPU %.0f %% of a core over the last 10 s, load %s; open: %s\n",
                        double(clock.elapsed()) / 60000.0, steps, m.rssMB, pct, qPrintable(load()),
                        qPrintable(shown.join(QStringLiteral(", "))));
            sample.restart();
        }
    }
    std::printf("\nseed %u, %.1f min, %d steps\n", seed, double(clock.elapsed()) / 60000.0, steps);
    std::printf("quit by a step and started again: %d\n", quits);
    std::printf("crashes: %d, UI thread over %.0f ms: %d times (worst %.0f ms on the clock, %.0f ms its own)\n", crashes,
                ProbedApp::kFrameBudgetMs, stalls, worstMs, worstOwnMs);
    std::printf("RSS: first sample %.1f MB, peak %.1f MB, last %.1f MB; CPU %.0f %% of a core on average\n", rssFirst, rssPeak,
                rssLast, cpuWall ? cpuSum / double(cpuWall) : 0.0);
    // Any warning of Qt's or the QML engine's fails the run (ProbedApp::faults names the few
    // expected of the test's stand-ins), as a script error does.
    std::printf("faults and warnings logged: %d kinds\n", int(faults.size()));
    for (auto it = faults.begin(); it != faults.end(); ++it)
        std::printf("  %d× (first at step %lld) %s\n", it.value(), firstStep.value(it.key()), qPrintable(it.key()));
    std::printf("load at end: %s\n", qPrintable(load()));
    app.stop();
    stop(wm);
    return faults.isEmpty() && crashes == 0 ? 0 : 1;
}
