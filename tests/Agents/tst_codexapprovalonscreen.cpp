// Codex's permission request answered in the launched app: the app runs as its own process on a
// private Xvfb with openbox and its test probe on, Codex's hooks are installed with the app's own
// command, and the installed PermissionRequest hook is run by a shell as Codex runs it, with the
// request Codex sends. The notch peeks with the card; Allow, clicked with the X server's pointer,
// reaches Codex in its own form.
#include "ProbedApp.h"
#include "TestPaths.h"
#include "XvfbTest.h"

#include <QJsonArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

// Codex running a hook. A case that ends early takes the hook's whole group along, so no card of
// it is left for the next case to find.
class HookRun : public QProcess {
public:
    ~HookRun() override
    {
        if (state() != QProcess::NotRunning && processId() > 1) {
            ::kill(-pid_t(processId()), SIGKILL);
            waitForFinished(5000);
        }
    }
};

class TestCodexApprovalOnScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    ProbedDesktop m_desktop;
    ProbedApp m_app;
    Hand* m_hand = nullptr;

    // Where a press reaches each shown control named `name` (or inside an item of that name)
    // in the open notch; none for one that is covered.
    QList<std::optional<QPoint>> shown(const QString& name)
    {
        QList<std::optional<QPoint>> out;
        for (const QJsonValue& v : m_app.ask("items").value(QStringLiteral("items")).toArray()) {
            const QJsonObject o = v.toObject();
            const QString path = o.value(QStringLiteral("path")).toString() + QLatin1Char('/');
            if (!path.contains(QLatin1Char('/') + name + QLatin1Char('/')))
                continue;
            const QJsonArray at = o.value(QStringLiteral("at")).toArray();
            out << (at.size() == 2 ? std::optional(QPoint(at.at(0).toInt(), at.at(1).toInt())) : std::nullopt);
        }
        return out;
    }

    // The text of the first shown item named `name`.
    QString text(const QString& name)
    {
        return m_app.ask("text " + name.toUtf8()).value(QStringLiteral("text")).toString();
    }

    static QByteArray request()
    {
        QFile fixture(TestPaths::fixture("/agents/codex-hook-events.jsonl"));
        if (!fixture.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : fixture.readAll().split('\n'))
            if (line.contains("\"hook_event_name\":\"PermissionRequest\""))
                return line;
        return {};
    }

    // Runs the installed PermissionRequest hook as Codex does: its command by a shell, with the
    // request on its input. The shell gets a group of its own, as Codex kills a hook's whole group
    // when it stops waiting for it.
    static void runHook(QProcess& codex)
    {
        QFile hooks(QDir::homePath() + QStringLiteral("/.codex/hooks.json"));
        QVERIFY(hooks.open(QIODevice::ReadOnly));
        const QString command = QJsonDocument::fromJson(hooks.readAll())
                                    .object()[QStringLiteral("hooks")][QStringLiteral("PermissionRequest")][0][QStringLiteral("hooks")][0][QStringLiteral("command")]
                                    .toString();
        QVERIFY(!command.isEmpty());
        const QByteArray asked = request();
        QVERIFY(!asked.isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"WINDOWID", "TERM_PROGRAM"})
            env.remove(QLatin1String(name));
        codex.setProcessEnvironment(env);
        codex.setChildProcessModifier([] { ::setpgid(0, 0); });
        codex.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        QVERIFY(codex.waitForStarted());
        codex.write(asked);
        codex.closeWriteChannel();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_desktop.start());
        m_hand = &m_desktop.hand();
        QVERIFY(ProbedDesktop::writeSettings({}));
        QVERIFY(m_app.start(TestPaths::binary(), m_folder.path()));
    }

    void cleanup() { HALVANE_JUDGE_APP_LOG(m_app); }

    void cleanupTestCase()
    {
        m_app.stop();
        m_desktop.stop();
    }

    void allowClickedOnTheCardReachesCodex()
    {
        QProcess install;
        install.start(TestPaths::binary(), {QStringLiteral("--install-hooks"), QStringLiteral("codex")});
        QVERIFY(install.waitForFinished(30000));
        QCOMPARE(install.exitCode(), 0);
        HookRun codex;
        runHook(codex);
        if (QTest::currentTestFailed())
            return;

        // The notch peeks with the card. The pointer comes onto it, as the user's does, which
        // opens the notch after the hover delay and keeps it open past the peek; the click goes
        // where Allow rests once that opening is over (still for longer than the delay and the
        // notch's animation together), not where it stood a moment after the pointer came.
        std::optional<QPoint> at;
        QElapsedTimer still;
        // Waited for with qWaitFor: the check moves the pointer and compares with the last look,
        // so it must not be evaluated twice as a QTRY does after success.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QList<std::optional<QPoint>> allow = shown(QStringLiteral("allow"));
                const std::optional<QPoint> now = allow.size() == 1 ? allow.first() : std::nullopt;
                if (!now || now != at) {
                    if (now)
                        m_hand->move(now->x(), now->y());
                    at = now;
                    still.start();
                    return false;
                }
                return still.elapsed() >= 800;
            },
            30000));
        QCOMPARE(text(QStringLiteral("command")), QStringLiteral("$ rm -rf /tmp/scratch/outside"));
        QCOMPARE(text(QStringLiteral("reason")),
                 QStringLiteral("Do you want to let me delete /tmp/scratch/outside, which is outside the workspace?"));
        QCOMPARE(codex.state(), QProcess::Running); // Codex waits for the notch

        m_hand->click(at->x(), at->y());
        QVERIFY2(codex.waitForFinished(30000), qPrintable(m_app.newLog().join(QLatin1Char('\n'))));
        QCOMPARE(codex.exitCode(), 0);
        const QJsonObject answer = QJsonDocument::fromJson(codex.readAllStandardOutput()).object();
        const QJsonObject expected{
            {QStringLiteral("hookSpecificOutput"),
             QJsonObject{{QStringLiteral("hookEventName"), QStringLiteral("PermissionRequest")},
                         {QStringLiteral("decision"), QJsonObject{{QStringLiteral("behavior"), QStringLiteral("allow")}}}}}};
        QCOMPARE(answer, expected);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("allow")).isEmpty(), 30000);
        const QStringList faults = ProbedApp::faults(m_app.newLog());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Codex kills a hook it stops waiting for (the user pressed Esc while it ran): the card of
    // that request leaves the notch instead of offering an Allow that nobody would read.
    void aKilledHookTakesItsCardAlong()
    {
        HookRun codex;
        runHook(codex);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("allow")).size() == 1, 30000);
        QCOMPARE(codex.state(), QProcess::Running);

        QVERIFY(codex.processId() > 1);
        QCOMPARE(::kill(-pid_t(codex.processId()), SIGKILL), 0);
        QVERIFY(codex.waitForFinished(30000));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("allow")).isEmpty(), 30000);
        const QStringList faults = ProbedApp::faults(m_app.newLog());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

HALVANE_XVFB_TEST_MAIN(QCoreApplication, TestCodexApprovalOnScreen)
#include "tst_codexapprovalonscreen.moc"
