// A stop signal ends the app cleanly whenever it comes: while the app still starts (its stores
// loading, the event loop not yet turning) at once, and once it runs through the event loop.
// The app's part is played by a child process of this test that sets up the signal handling as
// the app's start does.

#include "App/SignalQuit.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <thread>

class TestSignalQuit : public QObject {
    Q_OBJECT

private slots:
    void stopsAtAnyTime_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::newRow("while starting") << "starting";
        QTest::newRow("running") << "running";
    }

    void stopsAtAnyTime()
    {
        QFETCH(QString, phase);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HALVANE_SIGNAL_CHILD"), phase);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), TestHome::selfArguments({QStringLiteral("child")}));
        QVERIFY(child.waitForStarted());
        QByteArray said;
        QTRY_VERIFY2_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("ready"), said.constData(), 10000);
        ::kill(pid_t(child.processId()), SIGTERM);
        // Well before the child's own 30 s of start are over.
        QVERIFY(child.waitForFinished(5000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // The child's part, run only in the child.
    void child()
    {
        const QByteArray phase = qgetenv("HALVANE_SIGNAL_CHILD");
        if (phase.isEmpty())
            QSKIP("Run by stopsAtAnyTime in a child process.");
        SignalQuit quit;
        if (phase == "starting") {
            // A start that reads for a long time, the event loop not yet turning.
            std::printf("ready\n");
            std::fflush(stdout);
            const QDeadlineTimer start(30000);
            while (!start.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            QFAIL("the signal didn't end the start");
        }
        QTimer::singleShot(0, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
        QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

HALVANE_TEST_MAIN(TestSignalQuit)
#include "tst_signalquit.moc"
