// The approval alert's sound in the launched app on a machine that can't play one: it says why
// once, not again at every alert.
#include "Agents/SpoolFixture.h"
#include "CLI/RunBinary.h"
#include "TestHome.h"

#include <csignal>

namespace {

QJsonObject permissionRequest(const QString& session)
{
    return {{QStringLiteral("session_id"), session},
            {QStringLiteral("hook_event_name"), QStringLiteral("PermissionRequest")},
            {QStringLiteral("tool_name"), QStringLiteral("Bash")},
            {QStringLiteral("cwd"), QStringLiteral("/work/proj")}};
}

} // namespace

class TestAlertSounds : public QObject {
    Q_OBJECT

private slots:
    void whyNoSoundIsSaidOnce()
    {
        // No player on the PATH, no session bus of anyone else's; the audio device is the machine's.
        QTemporaryDir noPrograms;
        QProcessEnvironment env = binaryEnvironment(TestHome::path());
        env.insert(QStringLiteral("PATH"), noPrograms.path());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + noPrograms.path() + "/no-bus");
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(TestPaths::binary(), {});
        QVERIFY(app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Paths::root() + "/app.pid") || app.state() != QProcess::Running, 30000);
        QCOMPARE(app.state(), QProcess::Running);

        for (const char* session : {"first", "second", "third"}) {
            QVERIFY(!SpoolFixture::write(SpoolFixture::claude(permissionRequest(QString::fromLatin1(session))),
                                         QDateTime::currentDateTimeUtc())
                         .isEmpty());
            // Taken in, and its alert sounded, once the app has removed it from the spool.
            QTRY_VERIFY_WITH_TIMEOUT(SpoolFixture::spoolFiles().isEmpty(), 30000);
        }
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(15000));
        const QByteArray log = app.readAllStandardError();
        const qsizetype noDevice = log.count("no audio output device");
        const qsizetype noPlayer = log.count("no sound player is installed");
        QVERIFY2(noDevice <= 1 && noPlayer <= 1, log.constData());
        // Without a device the players are tried, and none is on the PATH.
        QVERIFY2(noPlayer == noDevice, log.constData());
    }
};

HALVANE_TEST_MAIN(TestAlertSounds)
#include "tst_alertsounds.moc"
