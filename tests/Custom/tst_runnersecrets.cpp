/*
 * Follows one secret from the real keyring into the environment of a script. The value is stored
 * once through the app's own secret store and then through the secret-tool program, and after each
 * step a script prints what it received. All tests use the same keyring entry, whose name contains
 * the process id, so parallel runs don't meet. The first test expects that entry to be missing at
 * its start, so it has to stay ahead of the tests that store it.
 */
#include "Custom/CommandRunner.h"
#include "Custom/WidgetSecrets.h"
#include "Platform/Secrets/SecretStore.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>

// The runner with the real keyring: scripts/test starts gnome-keyring in a private D-Bus session
// and sets HALVANE_KEYRING_READY.
class RunnerSecretsTest : public QObject {
    Q_OBJECT

    const QString name = QStringLiteral("HALVANE_TEST_TOKEN_%1").arg(QCoreApplication::applicationPid());

private slots:
    void initTestCase()
    {
        if (qgetenv("HALVANE_KEYRING_READY") != "1")
            HALVANE_CANT_RUN("No Secret Service for the tests: run them through scripts/test to include the keyring tests.");
    }

    // Runs after the last test, so the entry doesn't stay behind in the keyring.
    void cleanupTestCase() { SecretStore::remove(QStringLiteral("halvane"), name); }

    void scriptReadsItsSecretFromTheEnvironment()
    {
        const QString dir = TestHome::path() + QStringLiteral("/secret-widget");
        QDir().mkpath(dir);
        QFile script(dir + QStringLiteral("/run.sh"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // printf adds no line end of its own, so the output is exactly the value and a trailing
        // blank can be compared.
        script.write("#!/bin/sh\nprintf '%s' \"$" + name.toUtf8() + "\"\n");
        script.close();
        script.setPermissions(QFile::Permissions(0x7700));

        CommandRunner::Request request;
        request.dir = dir;
        request.entry = QStringLiteral("run.sh");
        request.widgetId = QStringLiteral("secret-widget");
        request.secrets = {name};
        // This run comes before anything is stored and must end with the message for a missing
        // secret. The same request is then used again, which shows that a secret saved in between
        // is picked up.
        auto timed = CommandRunner::runAndWait(request);
        QCOMPARE(timed.result.text, CommandRunner::missingSecretMessage(name));

        // The value has a letter outside ASCII and a blank at its end, so both a wrong encoding
        // and an unwanted trim would show.
        QVERIFY(SecretStore::store(QStringLiteral("halvane"), name, QStringLiteral("tøken with blanks ")).has_value());
        timed = CommandRunner::runAndWait(request);
        QVERIFY(timed.result.ok);
        QCOMPARE(timed.result.text, QStringLiteral("tøken with blanks "));
    }

    // A value stored the usual way, `echo value | secret-tool store …`, ends with a line feed:
    // the script, the check and the secrets card all see the value without it.
    void valuePipedIntoSecretToolLosesItsLineEnd_data()
    {
        QTest::addColumn<QByteArray>("piped");
        QTest::addColumn<std::optional<QString>>("value"); // none: not set
        QTest::newRow("echo value") << QByteArray("value\n") << std::optional<QString>("value");
        QTest::newRow("CR LF, blanks kept") << QByteArray(" tøken \r\n") << std::optional<QString>(" tøken ");
        QTest::newRow("only a line feed") << QByteArray("\n") << std::optional<QString>();
    }

    void valuePipedIntoSecretToolLosesItsLineEnd()
    {
        QFETCH(QByteArray, piped);
        QFETCH(std::optional<QString>, value);
        QProcess tool;
        // The service and account given here are the same pair that the store and remove calls
        // above use, and the app finds the entry by them.
        tool.start(QStringLiteral("secret-tool"), {QStringLiteral("store"), QStringLiteral("--label=piped"), QStringLiteral("service"), QStringLiteral("halvane"), QStringLiteral("account"), name});
        tool.write(piped);
        // secret-tool reads the value up to the end of its input and would keep waiting if the
        // channel stayed open.
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished(20000));
        QCOMPARE(tool.exitCode(), 0);

        const QString dir = TestHome::path() + QStringLiteral("/piped-widget");
        QDir().mkpath(dir);
        QFile script(dir + QStringLiteral("/run.sh"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The brackets mark both ends of the value, so a blank that was kept or a line end that
        // slipped through becomes visible.
        script.write("#!/bin/sh\nprintf '[%s]' \"$" + name.toUtf8() + "\"\n");
        script.close();
        script.setPermissions(QFile::Permissions(0x7700));
        CommandRunner::Request request;
        request.dir = dir;
        request.entry = QStringLiteral("run.sh");
        request.widgetId = QStringLiteral("piped-widget");
        request.secrets = {name};
        const auto timed = CommandRunner::runAndWait(request);

        // The runner's lookup, the script and the check for missing secrets have to agree. If only
        // one of them removed the line end, a secret could pass the check and still stop the run.
        QCOMPARE(CommandRunner::secret(name), value);
        if (value) {
            QCOMPARE(timed.result, CommandRunner::Result::success(QLatin1Char('[') + *value + QLatin1Char(']')));
            QCOMPARE(WidgetSecrets::missing({name}), QStringList());
        } else {
            // A stored line feed with nothing else is treated like no secret at all, so the script
            // isn't started with an empty variable.
            QCOMPARE(timed.result, CommandRunner::Result::failure(CommandRunner::missingSecretMessage(name)));
            QCOMPARE(WidgetSecrets::missing({name}), QStringList{name});
        }
    }
};

HALVANE_TEST_MAIN(RunnerSecretsTest)
#include "tst_runnersecrets.moc"
