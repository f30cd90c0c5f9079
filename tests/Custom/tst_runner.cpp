/*
 * Runs small shell scripts as real processes through the command runner and checks the text, exit
 * code, error output and duration that come back. widget writes a script into its own folder under
 * the test home, and run builds a request for that folder and waits for the result, so the tests
 * handle no events themselves. The secret lookup set in initTestCase stays in force for the whole
 * class and answers in place of the keyring. A folder name used twice gets a new script but keeps
 * files that an earlier script left there.
 */
#include "Custom/CommandRunner.h"
#include "Support/Paths.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <unistd.h>

namespace {

// Writes a widget folder with one script and returns its path.
QString widget(const QString& name, const QByteArray& script, bool executable = true,
               const QString& entry = QStringLiteral("run.sh"))
{
    const QString dir = TestHome::path() + QStringLiteral("/w/") + name;
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + entry);
    // QVERIFY can't be used here because it returns without a value, and this helper has to return
    // a path. A failure therefore aborts the test program.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("can't write script");
    file.write(script);
    // The file must be closed before the script runs, because Linux refuses to execute a file that
    // is still open for writing.
    file.close();
    // The execute bits decide how the runner starts the script: 0x7700 has them, while 0x6600
    // leaves only read and write for the "not executable" case.
    file.setPermissions(executable ? QFile::Permissions(0x7700) : QFile::Permissions(0x6600));
    return dir;
}

CommandRunner::Timed run(const QString& dir, double timeout = 10, QStringList secrets = {},
                         QMap<QString, QString> env = {})
{
    CommandRunner::Request request;
    request.dir = dir;
    request.entry = QStringLiteral("run.sh");
    request.timeout = timeout;
    // The id is the name of the folder, which is why environment() finds its state folder under
    // "env".
    request.widgetId = QDir(dir).dirName();
    request.secrets = secrets;
    request.env = env;
    return CommandRunner::runAndWait(request);
}

// Signal 0 sends nothing and only asks whether the process exists. Zero and negative numbers are
// refused first, because kill would take them for a process group or for many processes.
bool alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

// Gives 0 when the file is missing or holds no number. That can't be the id of a child, and alive
// rejects it.
qint64 pidIn(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

} // namespace

class RunnerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CommandRunner::setSecretLookup([](const QString& name) -> std::optional<QString> {
            if (name == QLatin1String("API_TOKEN"))
                return QStringLiteral("s3cret value");
            // This name is also passed as a plain variable in secretsReachTheScript, so that test
            // can see which of the two wins.
            if (name == QLatin1String("BRASK_ACTION"))
                return QStringLiteral("from-keyring");
            // The stored value travels inside the name: "STORED=tok" asks for a secret whose
            // stored text is "tok", and mid(7) removes the seven characters of the prefix.
            if (name.startsWith(QLatin1String("STORED=")))
                return name.mid(7);
            return std::nullopt;
        });
    }

    void outcomes_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("exitCode");

        QTest::newRow("plain output kept untrimmed")
            << QByteArray("#!/bin/sh\nprintf ' 42 \\n\\n'\n") << true << true << QStringLiteral(" 42 \n\n") << 0;
        // The first line names Python, but without the execute bit the file goes to zsh, which
        // reads that line as a comment. ZSH_VERSION is set only by zsh, so its first digit proves
        // which shell ran.
        QTest::newRow("not executable runs under zsh")
            << QByteArray("#!/usr/bin/python3\necho $ZSH_VERSION | cut -c1\n") << false << true
            << QStringLiteral("5\n") << 0;
        QTest::newRow("exit 3, silent") << QByteArray("#!/bin/sh\nexit 3\n") << true << false
                                        << QStringLiteral("Exited 3") << 3;
        // The error output is trimmed before it joins the message, so "  boom  " ends up as
        // "boom".
        QTest::newRow("exit 1 with stderr")
            << QByteArray("#!/bin/sh\necho '  boom  ' >&2\nexit 1\n") << true << false
            << QStringLiteral("Exited 1: boom") << 1;
        // Death by a signal reports the bare signal number, here 9, and not 137 (128 + 9) as a
        // shell would.
        QTest::newRow("signal death") << QByteArray("#!/bin/sh\nkill -9 $$\n") << true << false
                                      << QStringLiteral("Exited 9") << 9;
        // The bytes 377 and 376 (octal) never occur in UTF-8. The whole output is dropped, "abc"
        // included, but the run still counts as a success.
        QTest::newRow("not UTF-8 counts as empty")
            << QByteArray("#!/bin/sh\nprintf '\\377\\376abc'\n") << true << true << QString() << 0;
        // With an open input cat would wait for ever. Printing "done" shows that it met the end of
        // its input.
        QTest::newRow("stdin is empty") << QByteArray("#!/bin/sh\ncat; echo done\n") << true << true
                                        << QStringLiteral("done\n") << 0;
    }

    void outcomes()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, executable);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QFETCH(int, exitCode);
        // The rows share one folder. That works because widget truncates the script and sets its
        // permissions again for each row.
        const auto timed = run(widget(QStringLiteral("outcome"), script, executable));
        QCOMPARE(timed.result.ok, ok);
        QCOMPARE(timed.result.text, text);
        QCOMPARE(timed.exitCode, std::optional<int>(exitCode));
    }

    void longStderrIsCutTo300()
    {
        // tr turns 500 zero bytes into 500 letters. Only the message is cut to 300 of them, while
        // stderrText keeps all 500.
        const auto timed = run(widget(QStringLiteral("long"), "#!/bin/sh\nhead -c 500 /dev/zero | tr '\\0' x >&2\nexit 2\n"));
        QCOMPARE(timed.result.text, QStringLiteral("Exited 2: ") + QString(300, u'x'));
        QCOMPARE(timed.stderrText.size(), 500);
    }

    void entryProblems()
    {
        CommandRunner::Request request;
        request.dir = widget(QStringLiteral("entry"), "#!/bin/sh\n");
        request.widgetId = QStringLiteral("entry");
        // No entry has been set yet. The same request is changed step by step below, so the order
        // of these checks matters.
        auto timed = CommandRunner::runAndWait(request);
        QCOMPARE(timed.result, CommandRunner::Result::failure(QStringLiteral("No entry in widget.json")));
        request.entry = QStringLiteral("missing.sh");
        timed = CommandRunner::runAndWait(request);
        QCOMPARE(timed.result, CommandRunner::Result::failure(QStringLiteral("Entry not found: missing.sh")));
        // Nothing was started, so there is no exit code, which sets this failure apart from a
        // script that ran and returned an error.
        QCOMPARE(timed.exitCode, std::nullopt);
        // This path leads back to the script that widget wrote, so the file exists. It is the way
        // out of the folder that gets it refused, with the same message as a missing file.
        request.entry = QStringLiteral("../entry/run.sh");
        QCOMPARE(CommandRunner::runAndWait(request).result.text, QStringLiteral("Entry not found: ../entry/run.sh"));
        // An executable the system can't run: the start itself fails, and says why.
        request.dir = widget(QStringLiteral("garbage"), QByteArray("\x7f"
                                                                   "ELF\x01\x01\x01garbage"));
        request.widgetId = QStringLiteral("garbage");
        request.entry = QStringLiteral("run.sh");
        timed = CommandRunner::runAndWait(request);
        QCOMPARE(timed.result, CommandRunner::Result::failure(QStringLiteral("Couldn't start: Exec format error")));
        QCOMPARE(timed.exitCode, std::nullopt);
    }

    void childLeftBehindDoesNotHoldTheResult()
    {
        // The background sleep keeps the output pipe open long past the time limit: the run
        // ends with its leader, not with the last holder of its output.
        const auto timed = run(widget(QStringLiteral("behind"), "#!/bin/sh\necho hi\nsleep 8 &\n"), 3);
        QCOMPARE(timed.result, CommandRunner::Result::success(QStringLiteral("hi\n")));
        QCOMPARE(timed.exitCode, std::optional<int>(0));
    }

    void appDescriptorsStayInTheApp()
    {
        // A descriptor the app left inheritable, as a library might.
        QFile file(TestHome::path() + QStringLiteral("/open-in-app"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The copy made by dup2 is not marked to close on exec, so a child would inherit it unless
        // the runner prevents that. The fixed number is what the script looks for under /proc.
        QVERIFY(::dup2(file.handle(), 57) == 57);
        const auto timed = run(widget(QStringLiteral("fds"), "#!/bin/sh\n[ -e /proc/$$/fd/57 ] && echo inherited || echo closed\n"));
        ::close(57);
        QCOMPARE(timed.result.text, QStringLiteral("closed\n"));
    }

    void environment()
    {
        const QString dir = widget(QStringLiteral("env"),
                                   "#!/bin/sh\necho \"$PATH\"\necho \"$BRASK_WIDGET_DIR\"\necho \"$BRASK_STATE_DIR\"\n"
                                   "test -d \"$BRASK_STATE_DIR\" && echo state-exists\npwd\n");
        // The extra colon leaves an empty entry in PATH, which a shell reads as the current
        // folder. The checks below expect such entries to be gone from what the script gets. The
        // change stays in this process for the later tests.
        qputenv("PATH", qgetenv("PATH") + ":");
        const auto timed = run(dir);
        const QStringList lines = timed.result.text.split(QLatin1Char('\n'));
        QVERIFY(timed.result.ok);
        QVERIFY(lines[0].startsWith(QLatin1String("/usr/local/bin:/usr/bin:/bin:")));
        QVERIFY2(!lines[0].endsWith(QLatin1Char(':')) && !lines[0].contains(QLatin1String("::")), qPrintable(lines[0]));
        QCOMPARE(lines[1], dir);
        QCOMPARE(lines[2], Paths::widgetState() + QStringLiteral("/env"));
        // The script doesn't create this folder, so the runner must have made it before the start.
        QCOMPARE(lines[3], QStringLiteral("state-exists"));
        QCOMPARE(lines[4], dir);
    }

    void secretsReachTheScript()
    {
        const QString dir = widget(QStringLiteral("secret"), "#!/bin/sh\necho \"$API_TOKEN|$BRASK_ACTION|$BRASK_ITEM\"\n");
        // BRASK_ACTION comes both as a secret and as a plain variable, and the secret wins: the
        // script prints "from-keyring" and not "merge". BRASK_ITEM has no secret and passes
        // through unchanged.
        const auto timed = run(dir, 10, {QStringLiteral("API_TOKEN"), QStringLiteral("BRASK_ACTION")},
                               {{QStringLiteral("BRASK_ACTION"), QStringLiteral("merge")},
                                {QStringLiteral("BRASK_ITEM"), QStringLiteral("7")}});
        QCOMPARE(timed.result.text, QStringLiteral("s3cret value|from-keyring|7\n"));
    }

    // What the keyring holds → what a script gets (none: the secret counts as not set).
    void storedValuesLoseOnlyTheirLineEnds_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<std::optional<QString>>("value");
        QTest::newRow("final line feed") << "tok\n"
                                         << std::optional<QString>("tok");
        QTest::newRow("CR LF") << "tok\r\n"
                               << std::optional<QString>("tok");
        QTest::newRow("blanks stay") << " tok \t" << std::optional<QString>(" tok \t");
        // When nothing is left after the line ends are removed, the secret counts as not set, just
        // like an empty stored value.
        QTest::newRow("line feeds only") << "\n\n"
                                         << std::optional<QString>();
        QTest::newRow("empty") << "" << std::optional<QString>();
        QTest::newRow("inner line feed") << "a\nb\n"
                                         << std::optional<QString>("a\nb");
    }

    void storedValuesLoseOnlyTheirLineEnds()
    {
        QFETCH(QString, stored);
        QFETCH(std::optional<QString>, value);
        QCOMPARE(CommandRunner::secret("STORED=" + stored), value);
    }

    void missingSecretStopsTheRun()
    {
        const QString dir = widget(QStringLiteral("nosecret"), "#!/bin/sh\ntouch ran\n");
        // API_TOKEN has a value and OTHER has none. One missing name is enough to stop the run,
        // and the message names that one.
        const auto timed = run(dir, 10, {QStringLiteral("API_TOKEN"), QStringLiteral("OTHER")});
        QCOMPARE(timed.result.text, QStringLiteral("Secret OTHER isn't set. Enter it where the widget asks for it, or "
                                                   "run `brask secret set OTHER` in a terminal."));
        QCOMPARE(timed.exitCode, std::nullopt);
        // The script would have created this file in its working folder, so its absence proves
        // that it never started.
        QVERIFY(!QFile::exists(dir + QStringLiteral("/ran")));
    }

    void timeoutKillsTheWholeGroup_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("polite") << QByteArray("#!/bin/zsh\necho starting >&2\nsleep 30 &\necho $! > child.pid\nsleep 30\n");
        // An ignored signal stays ignored in child processes, so TERM ends neither the shell nor
        // its sleeps. They are gone only after a signal that can't be ignored.
        QTest::newRow("ignores TERM")
            << QByteArray("#!/bin/zsh\ntrap '' TERM\necho starting >&2\nsleep 30 &\necho $! > child.pid\nsleep 30\n");
    }

    void timeoutKillsTheWholeGroup()
    {
        QFETCH(QByteArray, script);
        const QString dir = widget(QStringLiteral("hang"), script);
        const auto timed = run(dir, 0.8);
        // The limit of 0.8 seconds is cut to whole seconds in the message, hence "0s".
        QCOMPARE(timed.result, CommandRunner::Result::failure(QStringLiteral("Timed out after 0s")));
        QCOMPARE(timed.stderrText, QStringLiteral("starting\n"));
        QCOMPARE(timed.exitCode, std::nullopt);
        const qint64 child = pidIn(dir + QStringLiteral("/child.pid"));
        QVERIFY(child > 0);
        // The sleep is a child of the script and not of this process, so its end can't be waited
        // for directly and has to be polled.
        QTRY_VERIFY_WITH_TIMEOUT(!alive(child), 3000);
    }

    void floodIsCappedAndStillSucceeds()
    {
        const QString dir = widget(QStringLiteral("flood"),
                                   "#!/bin/sh\nhead -c 3000000 /dev/zero | tr '\\0' a\nhead -c 2000000 /dev/zero >&2\necho end >&2\n");
        // Both streams carry more than the cap. If the runner stopped reading there, the script
        // would block on a full pipe and never reach its normal end with exit code 0.
        const auto timed = run(dir, 20);
        QVERIFY(timed.result.ok);
        QCOMPARE(timed.result.text.size(), CommandRunner::OutputCap);
        QCOMPARE(timed.exitCode, std::optional<int>(0));
    }

    void capNeverSplitsACharacter()
    {
        // 1 MiB - 1 bytes of "a" then a two-byte letter: the cut falls inside it.
        const QString dir = widget(QStringLiteral("split"), "#!/bin/sh\nhead -c 1048575 /dev/zero | tr '\\0' a\nprintf '\\303\\251tail'\n");
        const auto timed = run(dir, 20);
        QVERIFY(timed.result.ok);
        // The cap would fall between the two bytes of the letter. Half a letter is not valid
        // UTF-8, and such output counts as empty, so the cut moves back by one byte and keeps the
        // 1048575 letters before it.
        QCOMPARE(timed.result.text.size(), CommandRunner::OutputCap - 1);
    }

    void absurdTimeouts_data()
    {
        QTest::addColumn<double>("timeout");
        QTest::addColumn<QString>("message");
        // Fractions are cut toward zero: 2.9 gives 2, and -5.5 below gives -5.
        QTest::newRow("2.9") << 2.9 << QStringLiteral("Timed out after 2s");
        // 1e30 has no exact double, so the message shows all digits of the nearest one. It is far
        // beyond any 64-bit integer, which rules out formatting it through one.
        QTest::newRow("huge") << 1e30 << QStringLiteral("Timed out after 1000000000000000019884624838656s");
        QTest::newRow("negative") << -5.5 << QStringLiteral("Timed out after -5s");
        QTest::newRow("nan") << qQNaN() << QStringLiteral("Timed out after 0s");
    }

    void absurdTimeouts()
    {
        QFETCH(double, timeout);
        QFETCH(QString, message);
        QCOMPARE(CommandRunner::timedOutMessage(timeout), message);
    }

    void negativeTimeoutEndsAtOnce()
    {
        const auto timed = run(widget(QStringLiteral("neg"), "#!/bin/sh\nsleep 5\n"), -1);
        QVERIFY(!timed.result.ok);
        QVERIFY(timed.result.text.startsWith(QLatin1String("Timed out after")));
        // The script sleeps for 5 seconds, so a duration below 3 shows that the run was ended and
        // not waited out.
        QVERIFY(timed.duration < 3);
    }
};

HALVANE_TEST_MAIN(RunnerTest)
#include "tst_runner.moc"
