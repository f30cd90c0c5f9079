#pragma once

// The app started as its own process with its test probe on (src/App/TestProbe.h), and a hand on
// the X server's pointer and keyboard: what the walker test and the monkey bench drive it with.
// The app's messages go to a file, read from outside after each step.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QDeadlineTimer>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// Xlib's macros that name Qt's enumerators, so Qt's headers still read after this one.
#undef Bool
#undef None
#undef Status
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef FontChange
#undef Expose
#undef CursorShape
#undef Unsorted
#undef Success
#undef GrayScale
#undef Always
#undef Above
#undef Below

#include <memory>
#include <optional>

// In cleanup() of a test that launches the app: fails the case that ends on every fault the app
// logged since the case before ended (ProbedApp::unjudgedFaults), start-up's in the first.
#define HALVANE_JUDGE_APP_LOG(app)                                                                        \
    do {                                                                                                  \
        const QStringList loggedFaults = (app).unjudgedFaults();                                          \
        QVERIFY2(loggedFaults.isEmpty(),                                                                  \
                 qPrintable(QStringLiteral("the app logged:\n") + loggedFaults.join(QLatin1Char('\n')))); \
    } while (false)

class ProbedApp {
public:
    ~ProbedApp() { stop(); }

    // Starts the app on the current display with HOME as it is; true once its probe answers.
    bool start(const QString& binary, const QString& folder)
    {
        m_socket = folder + QStringLiteral("/probe");
        m_logPath = folder + QStringLiteral("/app.log");
        QFile::remove(m_logPath);
        m_logRead = 0;
        m_judged = 0;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HALVANE_TEST_PROBE"), m_socket);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Only this process's own stand-ins are agents to the app, not those of the machine.
        env.insert(QStringLiteral("HALVANE_PROCESS_TREE"), QString::number(QCoreApplication::applicationPid()));
        // Every message on standard error, which goes to the file, never to the journal.
        env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        // A runtime folder of its own, as a desktop session gives one.
        const QString runtime = folder + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // Each warning of Qt's (a QML one too) says so in front, so none reads as a line of the
        // app's own log.
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
                   QStringLiteral("%{if-warning}Qt warning: %{endif}%{if-critical}Qt critical: %{endif}"
                                  "%{if-fatal}Qt fatal: %{endif}%{message}"));
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(m_logPath, QIODevice::Append);
        m_process.setStandardErrorFile(m_logPath, QIODevice::Append);
        m_process.start(binary, {});
        if (!m_process.waitForStarted(10000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            if (connectProbe() && ask("ping").value(QStringLiteral("pong")).toBool())
                return true;
            if (!alive())
                return false;
            QThread::msleep(100);
        }
        return false;
    }

    void stop()
    {
        m_link.abort();
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    // Asks the system, not Qt's record of the process, which is brought up to date only by an
    // event loop the caller may not be running.
    bool alive()
    {
        if (m_process.state() == QProcess::Running)
            m_process.waitForFinished(0);
        return m_process.state() == QProcess::Running;
    }
    // Ended of itself with status 0, as a Quit does: not a crash.
    bool quit() const
    {
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    qint64 pid() const { return m_process.processId(); }
    QString exitDescription() const
    {
        return m_process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                             : QStringLiteral("exited with %1").arg(m_process.exitCode());
    }

    // The probe's answer to one request; empty when it gave none in time.
    QJsonObject ask(const QByteArray& request, int timeoutMs = 5000)
    {
        if (m_link.state() != QLocalSocket::ConnectedState && !connectProbe())
            return {};
        m_link.readAll();
        m_link.write(request + '\n');
        m_link.flush();
        QElapsedTimer clock;
        clock.start();
        while (!m_link.canReadLine()) {
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || !m_link.waitForReadyRead(int(left)))
                return {};
        }
        return QJsonDocument::fromJson(m_link.readLine()).object();
    }

    // Asks `holds` until it is true or `timeoutMs` have passed, turning this process's event loop in
    // between (the benchmarks use this class too, without Qt Test). Whether it came true.
    template <typename Holds>
    static bool waitUntil(Holds holds, int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!holds()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
        return true;
    }

    // What `look` finds once it holds still, at most `timeoutMs`: looks with a frame drawn between
    // each two agree for `steadyMs`. The probe's "settle" asks each shown window for a frame after
    // every look and says before the next whether it came: on a loaded machine an item on its way
    // stands still between two looks for want of a frame. `look` gives a std::optional, empty
    // while there is nothing to wait on (the item not shown, or not where it should be). Each
    // look is judged once: a Qt Test wait macro asks its condition again after it held, and that
    // second look may find the item moved since.
    template <typename Look>
    auto atRest(Look look, int steadyMs, int timeoutMs) -> decltype(look())
    {
        decltype(look()) last;
        QElapsedTimer steady;
        QElapsedTimer sinceLook;
        sinceLook.start();
        (void)ask("settle"); // the first frame
        const bool rested = waitUntil(
            [&] {
                if (sinceLook.elapsed() < 50)
                    return false;
                sinceLook.restart();
                const QJsonObject answer = ask("settle");
                if (answer.isEmpty() || answer.value(QStringLiteral("busy")).toArray().contains(QStringLiteral("frame")))
                    return false;
                auto now = look();
                (void)ask("settle"); // a frame after this look, for the next one
                if (!now || now != last) {
                    last = std::move(now);
                    steady.start();
                    return false;
                }
                return steady.elapsed() >= steadyMs;
            },
            timeoutMs);
        return rested ? last : decltype(look())();
    }

    // What input the app's windows have taken so far (the probe's "input"): counts of "presses",
    // "releases", "moves", "wheels" and "keys", the "pointer" where the last found it, and the
    // "keys window".
    QJsonObject input() { return ask("input"); }

    // Waits until the app has taken more of `kind` ("releases", "keys", "wheels"…) than `before`
    // counted, at least `more`, at most `timeoutMs`: a click or key sent from outside has reached
    // it. Whether it did.
    bool took(const QJsonObject& before, const char* kind, int more = 1, int timeoutMs = 5000)
    {
        const QString key = QString::fromLatin1(kind);
        const int from = before.value(key).toInt();
        return waitUntil([&] { return input().value(key).toInt() >= from + more; }, timeoutMs);
    }

    // Waits until the app has seen the pointer at `at` (a move over one of its windows), at most
    // `timeoutMs`. Whether it did.
    bool sawPointerAt(QPoint at, int timeoutMs = 5000)
    {
        return waitUntil(
            [&] {
                const QJsonArray p = input().value(QStringLiteral("pointer")).toArray();
                return QPoint(p.at(0).toInt(), p.at(1).toInt()) == at;
            },
            timeoutMs);
    }

    // Waits until the window of that id has the keyboard, at most `timeoutMs`. Whether it has.
    bool hasKeys(const QString& window, int timeoutMs = 5000)
    {
        return waitUntil([&] { return input().value(QStringLiteral("keys window")).toString() == window; }, timeoutMs);
    }

    // How long the UI thread took to answer a ping: on the clock, and of that its own, the time it
    // didn't spend waiting for a CPU that other processes held (the kernel's count of the thread's
    // wait in the run queue; the clock alone where the kernel keeps none).
    struct Response {
        double wallMs = 0;
        double ownMs = 0;
    };

    // None when the UI thread didn't answer within 5 s.
    std::optional<Response> ping()
    {
        const qint64 waitBefore = runQueueWaitNs();
        QElapsedTimer clock;
        clock.start();
        if (!ask("ping").value(QStringLiteral("pong")).toBool())
            return std::nullopt;
        const qint64 elapsed = clock.nsecsElapsed();
        const qint64 waitAfter = runQueueWaitNs();
        const qint64 waited = waitBefore >= 0 && waitAfter >= waitBefore ? waitAfter - waitBefore : 0;
        return Response{double(elapsed) / 1e6, double(std::max<qint64>(0, elapsed - waited)) / 1e6};
    }

    // The best of three pings: a busy machine may hold one up, a stalled UI thread holds them all.
    std::optional<Response> responsive()
    {
        std::optional<Response> best;
        for (int i = 0; i < 3; ++i) {
            const auto r = ping();
            if (!r)
                return std::nullopt;
            if (!best || r->ownMs < best->ownMs)
                best = r;
            if (best->ownMs < kFrameBudgetMs)
                break;
        }
        return best;
    }

    // "134 ms (61 ms its own)", or "over 5 s" for none.
    static QString describe(const std::optional<Response>& r)
    {
        if (!r)
            return QStringLiteral("over 5 s");
        return QStringLiteral("%1 ms (%2 ms its own)").arg(r->wallMs, 0, 'f', 0).arg(r->ownMs, 0, 'f', 0);
    }

    // The lines the app logged since the last call.
    QStringList newLog()
    {
        QFile file(m_logPath);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_logRead))
            return {};
        const QByteArray data = file.readAll();
        const qsizetype end = data.lastIndexOf('\n') + 1;
        m_logRead += end;
        return QString::fromUtf8(data.left(end)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The lines that tell of a fault (faults()) which the app logged since the last call, whether
    // or not newLog() read them: a check that reads the log for its own ends (or passes over it)
    // leaves no warning unjudged. A test calls it after each case and fails on any.
    QStringList unjudgedFaults()
    {
        QFile file(m_logPath);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_judged))
            return {};
        const QByteArray data = file.readAll();
        const qsizetype end = data.lastIndexOf('\n') + 1;
        m_judged += end;
        return faults(QString::fromUtf8(data.left(end)).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    }

    // The lines of those that tell of a fault: any warning of Qt's or of the QML engine, a
    // script error, a binding loop, a property or type a view couldn't reach; but those of
    // kExpectedWarnings.
    static QStringList faults(const QStringList& lines)
    {
        static const QRegularExpression fault(QStringLiteral(
            R"(^Qt (warning|critical|fatal): |TypeError|ReferenceError|[Bb]inding loop|Cannot |\.qml(:\d+)*:|QML \w+:)"));
        QStringList out;
        for (const QString& line : lines)
            if (fault.match(line).hasMatch() && !expected(line))
                out << line;
        return out;
    }

    // The warnings the app under test gives for the test's own stand-ins, not for a fault, and
    // why; none of a view's.
    static inline const QList<std::pair<QRegularExpression, const char*>> kExpectedWarnings{
        {QRegularExpression(QStringLiteral("^Qt warning: PulseAudioService: pa_context_connect\\(\\) failed")),
         "Qt Multimedia finds no sound server: the test's machine runs none"},
    };

    static const char* expected(const QString& line)
    {
        for (const auto& [pattern, reason] : kExpectedWarnings)
            if (pattern.match(line).hasMatch())
                return reason;
        return nullptr;
    }

    // A step the UI thread answers after more than this is slow (the monkey counts them)...
    static constexpr double kFrameBudgetMs = 100;
    // ...and after more than this of its own time, stalled: a fault wherever it happens. The
    // walk drives the app on the software scene graph beside other tests (and, for its check at
    // load, beside a process hogging every core), where the UI thread's own time still counts
    // its waits for the X server those hogs slow down: a control that springs the editor's
    // canvas to a new size was seen to answer in 60-110 ms there.
    static constexpr double kStallMs = 250;

private:
    // The nanoseconds the app's UI thread (its main thread) has waited to run so far; -1 unknown.
    qint64 runQueueWaitNs() const
    {
        const qint64 pid = m_process.processId();
        if (pid <= 0)
            return -1;
        QFile file(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        bool ok = false;
        const qint64 waited = fields.size() >= 2 ? fields.at(1).toLongLong(&ok) : -1;
        return ok ? waited : -1;
    }

    bool connectProbe()
    {
        m_link.abort();
        m_link.connectToServer(m_socket);
        return m_link.waitForConnected(1000);
    }

    QProcess m_process;
    QLocalSocket m_link;
    QString m_socket;
    QString m_logPath;
    qint64 m_logRead = 0;
    qint64 m_judged = 0;
};

// The X server's pointer and keyboard through XTEST, as input devices move them.
class Hand {
public:
    Hand()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~Hand()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Hand(const Hand&) = delete;
    Hand& operator=(const Hand&) = delete;

    bool ok() const { return m_display != nullptr; }

    void move(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XFlush(m_display);
    }
    void button(unsigned int which, bool down)
    {
        XTestFakeButtonEvent(m_display, which, down ? True : False, CurrentTime);
        XFlush(m_display);
    }
    void click(int x, int y, unsigned int which = 1)
    {
        move(x, y);
        QThread::msleep(30);
        button(which, true);
        QThread::msleep(40);
        button(which, false);
    }
    // One notch of the wheel: up when `steps` is negative.
    void wheel(int steps)
    {
        const unsigned int which = steps < 0 ? 4 : 5;
        for (int i = 0; i < std::abs(steps); ++i) {
            button(which, true);
            button(which, false);
        }
    }
    // A key or combination by X key names, "ctrl+k" or "Return".
    void key(const QString& combination)
    {
        QList<KeyCode> codes;
        for (const QString& name : combination.split(QLatin1Char('+'))) {
            QString x = name;
            if (x == QLatin1String("ctrl"))
                x = QStringLiteral("Control_L");
            else if (x == QLatin1String("shift"))
                x = QStringLiteral("Shift_L");
            else if (x == QLatin1String("alt"))
                x = QStringLiteral("Alt_L");
            const KeySym sym = XStringToKeysym(x.toLatin1().constData());
            if (sym != NoSymbol)
                codes << XKeysymToKeycode(m_display, sym);
        }
        for (KeyCode code : codes)
            XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
        XFlush(m_display);
    }
    // Types plain text (letters, digits, spaces) key by key.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            const bool upper = c.isUpper();
            const QString name = c == QLatin1Char(' ') ? QStringLiteral("space") : QString(c.toLower());
            key(upper ? QStringLiteral("shift+") + name : name);
            QThread::msleep(8);
        }
    }

private:
    Display* m_display;
};

// The desktop a launched app meets in these tests: openbox on the test's X server, a hand on its
// pointer and keyboard, and the app's settings file in HOME as the test seeds it.
class ProbedDesktop {
public:
    ~ProbedDesktop() { stop(); }

    // Starts the window manager and the hand; false when either isn't there.
    bool start()
    {
        m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_wm.waitForStarted())
            return false;
        m_hand = std::make_unique<Hand>();
        return m_hand->ok();
    }

    void stop()
    {
        if (m_wm.state() == QProcess::NotRunning)
            return;
        m_wm.terminate();
        m_wm.waitForFinished(5000);
    }

    Hand& hand() { return *m_hand; }

    // The app's settings as it finds them when it starts, the welcome done.
    static bool writeSettings(QJsonObject settings)
    {
        settings.insert(QStringLiteral("onboarded"), true);
        const QString folder = QDir::homePath() + QStringLiteral("/.config/halvane");
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/settings.json"));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(QJsonDocument(settings).toJson()) > 0;
    }

private:
    QProcess m_wm;
    std::unique_ptr<Hand> m_hand;
};
