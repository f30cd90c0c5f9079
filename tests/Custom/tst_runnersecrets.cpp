#include "Custom/CommandRunner.h"
#include "Platform/SecretStore.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>

// The runner with the real keyring: scripts/test starts gnome-keyring in a private D-Bus session
// and sets HALVANE_KEYRING_READY.
class RunnerSecretsTest : public QObject {
    Q_OBJECT

    const QString name = QStringLiteral("HALVANE_TEST_TOKEN_%1").arg(QCoreApplication::applicationPid());

private slots:
    void initTestCase()
    {
        if (qgetenv("HALVANE_KEYRING_READY") != "1")
            QSKIP("No Secret Service for the tests: run them through scripts/test to include the keyring tests.");
    }

    void cleanupTestCase() { SecretStore::remove(QStringLiteral("halvane"), name); }

    void scriptReadsItsSecretFromTheEnvironment()
    {
        const QString dir = TestHome::path() + QStringLiteral("/secret-widget");
        QDir().mkpath(dir);
        QFile script(dir + QStringLiteral("/run.sh"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s' \"$" + name.toUtf8() + "\"\n");
        script.close();
        script.setPermissions(QFile::Permissions(0x7700));

        CommandRunner::Request request;
        request.dir = dir;
        request.entry = QStringLiteral("run.sh");
        request.widgetId = QStringLiteral("secret-widget");
        request.secrets = {name};
        auto timed = CommandRunner::runAndWait(request);
        QCOMPARE(timed.result.text, CommandRunner::missingSecretMessage(name));

        QVERIFY(SecretStore::store(QStringLiteral("halvane"), name, QStringLiteral("tøken with blanks ")).has_value());
        timed = CommandRunner::runAndWait(request);
        QVERIFY(timed.result.ok);
        QCOMPARE(timed.result.text, QStringLiteral("tøken with blanks "));
    }
};

HALVANE_TEST_MAIN(RunnerSecretsTest)
#include "tst_runnersecrets.moc"
