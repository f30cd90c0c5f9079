// A link handed to the running app by a later launch, as a browser or `xdg-open` starts it:
// this test process is the running app, with the app's own single-instance object, and the
// link goes through the built executable. It runs its own session bus, so no other test's app
// holds the name.

#include "App/SingleInstance.h"
#include "CLI/RunBinary.h"
#include "Support/Paths.h"
#include "TestHome.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The windows an app with its test probe on shows, by their ids; none while it doesn't answer.
QStringList shownWindows(const QString& probe)
{
    QLocalSocket socket;
    socket.connectToServer(probe);
    if (!socket.waitForConnected(1000))
        return {};
    socket.write("items\n");
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(5000))
            return {};
    }
    QStringList ids;
    for (const QJsonValue window : QJsonDocument::fromJson(socket.readLine()).object().value("windows").toArray())
        ids << window.toObject().value("id").toString();
    return ids;
}

} // namespace

class TestLinkHandOver : public QObject {
    Q_OBJECT

    QProcess m_daemon;
    std::unique_ptr<SingleInstance> m_instance;

private slots:
    void initTestCase()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
        if (!m_daemon.waitForStarted())
            HALVANE_CANT_RUN("no dbus-daemon here");
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 5000);
        // Before anything in this process connects to a session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_daemon.readLine().trimmed());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        Paths::ensureDirectories();
        m_instance = std::make_unique<SingleInstance>();
        QVERIFY(m_instance->acquire());
        m_instance->listen();
    }

    void cleanupTestCase()
    {
        m_instance.reset();
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    // The app may be busy for longer than a launch waits for its answer (starting on a loaded
    // machine, or opening the notch): the link is taken at once, the launch ends well, and the app
    // acts on the link once it is free. Answering only after acting, the launch reported failure
    // although the app then acted; answering on the UI thread's connection, it waited for the UI
    // thread's first turn of its event loop.
    void aLinkIsTakenAtOnceWhileTheAppIsBusy_data()
    {
        QTest::addColumn<bool>("started");
        // First: no event has been handled since the app began to listen.
        QTest::newRow("while the app starts") << false;
        QTest::newRow("while the app is busy") << true;
    }

    void aLinkIsTakenAtOnceWhileTheAppIsBusy()
    {
        QFETCH(bool, started);
        if (started) {
            // The event loop has turned: an event posted now has been handled.
            bool turned = false;
            QTimer::singleShot(0, [&turned] { turned = true; });
            QTRY_VERIFY(turned);
        }
        QSignalSpy received(m_instance.get(), &SingleInstance::urlReceived);
        const QString link = QStringLiteral("halvane://open?tab=shelf");
        QProcess launch;
        launch.setProcessEnvironment(binaryEnvironment(TestHome::path()));
        QElapsedTimer busy;
        busy.start();
        launch.start(TestPaths::binary(), {link});
        // The UI thread stays busy (no events) until the launch has ended, or for longer than the
        // launch waits for an answer.
        QVERIFY(launch.waitForFinished(30000));
        qInfo("the launch ended after %lld ms while the app was busy", qint64(busy.elapsed()));
        const QByteArray err = launch.readAllStandardError();
        QVERIFY2(launch.exitStatus() == QProcess::NormalExit && launch.exitCode() == 0, err.constData());
        QVERIFY2(!err.contains("couldn't hand the link"), err.constData());
        QCOMPARE(received.count(), 0); // the app hasn't been free to act yet
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toUrl(), QUrl(link));
    }

    // A desktop without global keys runs `halvane halvane://toggle` from the user's shortcut
    // on every press: a launch that only hands its link over never loads the user interface
    // (Qt Quick, the views), which costs it several times the start of `brask`. The dynamic
    // loader's own record says what the launch mapped.
    void aLinkForTheRunningAppLeavesTheInterfaceUnloaded()
    {
        QSignalSpy received(m_instance.get(), &SingleInstance::urlReceived);
        QTemporaryDir records;
        QProcess launch;
        QProcessEnvironment env = binaryEnvironment(TestHome::path());
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), records.filePath("ld"));
        launch.setProcessEnvironment(env);
        launch.start(TestPaths::binary(), {"halvane://toggle"});
        QVERIFY(launch.waitForStarted());
        const qint64 pid = launch.processId();
        QVERIFY(launch.waitForFinished(30000));
        QVERIFY2(launch.exitCode() == 0, launch.readAllStandardError().constData());
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toUrl(), QUrl("halvane://toggle"));
        QFile record(records.filePath("ld.") + QString::number(pid));
        QVERIFY2(record.open(QIODevice::ReadOnly), qPrintable(record.fileName()));
        const QByteArray loaded = record.readAll();
        QVERIFY(loaded.contains("libQt6Core"));
        for (const char* heavy : {"halvane-ui.so", "libQt6Gui", "libQt6Quick"})
            QVERIFY2(!loaded.contains(heavy), heavy);
    }

    // A link that arrives while a plain launch is starting the app (a hot key pressed during a
    // log-in's start) waits for the app, however long loading the interface takes, and the app
    // acts on it once it is up: here the link opens the settings, which the app's test probe
    // sees. Held up: the start is stopped past the few seconds a link used to wait for the app's
    // name. Last, for it takes the test's own app off the bus.
    void aLinkDuringAPlainStartIsNeverLost_data()
    {
        QTest::addColumn<bool>("heldUp");
        QTest::addColumn<int>("rounds");
        QTest::newRow("a start held up") << true << 1;
        QTest::newRow("twenty starts") << false << 20;
    }

    void aLinkDuringAPlainStartIsNeverLost()
    {
        QFETCH(bool, heldUp);
        QFETCH(int, rounds);
        m_instance.reset();
        for (int round = 0; round < rounds; ++round) {
            QTemporaryDir home;
            QProcessEnvironment env = binaryEnvironment(home.path());
            const QString runtime = home.filePath("runtime");
            QVERIFY(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            const QString probe = home.filePath("probe");
            env.insert(QStringLiteral("HALVANE_TEST_PROBE"), probe);
            QProcess app;
            app.setProcessEnvironment(env);
            app.start(TestPaths::binary(), {});
            QVERIFY(app.waitForStarted());
            const auto stop = qScopeGuard([&] {
                ::kill(pid_t(app.processId()), SIGCONT);
                app.kill();
                app.waitForFinished();
            });
            // The plain launch holds the lock: the lock file names it.
            const QByteArray pid = QByteArray::number(app.processId());
            QTRY_VERIFY_WITH_TIMEOUT(bytesOf(home.filePath(".halvane/app.lock")).startsWith(pid + "\n"), 30000);
            if (heldUp)
                QVERIFY(::kill(pid_t(app.processId()), SIGSTOP) == 0);

            QProcess link;
            link.setProcessEnvironment(env);
            link.start(TestPaths::binary(), {"halvane://settings"});
            QVERIFY(link.waitForStarted());
            if (heldUp) {
                // Stopped for longer than a link used to wait: the link's launch still waits.
                QVERIFY2(!link.waitForFinished(7000), link.readAllStandardError().constData());
                QVERIFY(::kill(pid_t(app.processId()), SIGCONT) == 0);
            }
            QVERIFY(link.waitForFinished(60000));
            const QByteArray err = link.readAllStandardError();
            QVERIFY2(link.exitStatus() == QProcess::NormalExit && link.exitCode() == 0, err.constData());
            QVERIFY2(!err.contains("couldn't hand the link"), err.constData());
            // The app took the link: the settings are open.
            QTRY_VERIFY2_WITH_TIMEOUT(shownWindows(probe).contains("settings"),
                                      qPrintable(QStringLiteral("round %1: the link was lost").arg(round)), 60000);
        }
    }
};

HALVANE_TEST_MAIN(TestLinkHandOver)
#include "tst_linkhandover.moc"
