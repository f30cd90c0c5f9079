/*
 * Tests storing, checking and removing a secret by running the binary against a live keyring, with
 * `secret-tool` as an independent witness of what is stored. Because `set` accepts a value only
 * from a terminal, `setOnTerminal` forks the binary onto a pseudo-terminal, waits for the prompt,
 * types and collects the screen; the other commands go through `brask()`. The tests share one
 * account name that contains the process id, so parallel runs don't collide. Tests that begin by
 * expecting the name unset rely on the one before having removed it.
 */
#include "RunBinary.h"
#include "TestHome.h"

#include <QElapsedTimer>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

// `brask secret` end to end with the real keyring; `set` is driven through a pseudo-terminal,
// as a person types the value.
class BraskSecretTest : public QObject {
    Q_OBJECT

    const QString name = QStringLiteral("HALVANE_CLI_TOKEN_%1").arg(QCoreApplication::applicationPid());

    // The status stays -1 when the fork failed or the program was ended by a signal, so it can't
    // be mistaken for an exit status, which is never negative.
    struct PtyRun {
        int status = -1;
        QByteArray screen; // everything the terminal showed
    };

    // Runs `brask secret set NAME` on a new terminal and types `typed` once the prompt shows.
    PtyRun setOnTerminal(const QByteArray& typed)
    {
        PtyRun run;
        int master = -1;
        // The byte arrays are built before the fork, so the child has only ready pointers to pass
        // on and needs no Qt calls before it turns into the binary.
        const QByteArray binary = TestPaths::binary().toUtf8();
        const QByteArray account = name.toUtf8();
        const QByteArray home = QFile::encodeName(TestHome::path());
        // The child gets the new terminal as its standard input, output and error; the parent
        // keeps the master end, where it reads the screen and types.
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        // `execl` returns only on failure. Then `_exit` ends the child at once with 127, without
        // running exit handlers inherited from the test process, let alone the remaining tests a
        // second time.
        if (pid == 0) {
            ::setenv("HOME", home.constData(), 1);
            ::execl(binary.constData(), binary.constData(), "brask", "secret", "set", account.constData(), nullptr);
            ::_exit(127);
        }
        if (pid < 0)
            return run;
        bool typedYet = false;
        QElapsedTimer clock;
        clock.start();
        char buffer[512];
        // Twenty seconds bound the conversation, so a program that never prompts or never ends
        // can't keep this loop going.
        while (clock.elapsed() < 20000) {
            // `select` changes the set it is given, and on Linux the timeout too, so both are
            // built anew each round. The 100 ms wait lets the loop look at the clock again.
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(master, &fds);
            timeval wait{0, 100000};
            if (::select(master + 1, &fds, nullptr, nullptr, &wait) > 0) {
                // Once the child has closed its end, Linux reports an error here rather than an
                // end of file, so a negative result is the normal way out.
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                run.screen.append(buffer, n);
            }
            // The whole screen is searched, since the prompt may arrive split over several reads.
            // Typing waits for it because input sent while the terminal still echoes would appear
            // on the screen, and the flag keeps the value from being typed twice.
            if (!typedYet && run.screen.contains("(hidden): ")) {
                (void)::write(master, typed.constData(), size_t(typed.size()));
                typedYet = true;
            }
        }
        ::close(master);
        // Waiting also reaps the child, so no dead process is left behind.
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    BinaryRun brask(const QStringList& words) { return runBinary(QStringList{QStringLiteral("brask")} + words, TestHome::path()); }

private slots:
    void initTestCase()
    {
        if (qgetenv("HALVANE_KEYRING_READY") != "1")
            HALVANE_CANT_RUN("No Secret Service: run the tests through scripts/with-keyring.");
    }

    // Runs after failed tests too, so a secret left by one doesn't stay in the keyring. The result
    // is ignored, as usually there is nothing left to remove.
    void cleanupTestCase() { brask({QStringLiteral("secret"), QStringLiteral("rm"), name}); }

    void setCheckRemove()
    {
        BinaryRun check = brask({QStringLiteral("secret"), QStringLiteral("check"), name});
        QCOMPARE(check.status, 1);
        QCOMPARE(QString::fromUtf8(check.out), QStringLiteral("✗ %1 isn't set. Run: brask secret set %1\n").arg(name));
        QVERIFY(check.err.isEmpty());

        // The space and the non-ASCII letter must survive the way into the keyring unchanged,
        // while the newline only ends the input and isn't part of the value.
        const PtyRun set = setOnTerminal("pa55 wörd\n");
        QCOMPARE(set.status, 0);
        QVERIFY2(!set.screen.contains("pa55"), set.screen.constData()); // never echoed
        QVERIFY(set.screen.contains("Storing " + name.toUtf8() + " in your login keyring (service \"halvane\")."));
        QVERIFY(set.screen.contains("✓ " + name.toUtf8() + " saved. Widgets that list it in \"secrets\" get it as $" + name.toUtf8() + "."));

        check = brask({QStringLiteral("secret"), QStringLiteral("check"), name});
        QCOMPARE(check.status, 0);
        QCOMPARE(QString::fromUtf8(check.out), QStringLiteral("✓ %1 is set\n").arg(name));

        // The same item secret-tool finds.
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("service"), QStringLiteral("halvane"), QStringLiteral("account"), name});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), QStringLiteral("pa55 wörd"));

        // Setting again replaces the value.
        QCOMPARE(setOnTerminal("newer\n").status, 0);
        // Started without arguments, QProcess repeats the program and arguments of the previous
        // start, so this is the same lookup.
        tool.start();
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.readAllStandardOutput(), QByteArray("newer"));

        // `delete` does the same as `rm`. Removing the name once more then fails with 1, unlike an
        // operation that quietly accepts having nothing to do.
        const BinaryRun removed = brask({QStringLiteral("secret"), QStringLiteral("delete"), name});
        QCOMPARE(removed.status, 0);
        QCOMPARE(brask({QStringLiteral("secret"), QStringLiteral("check"), name}).status, 1);
        const BinaryRun again = brask({QStringLiteral("secret"), QStringLiteral("rm"), name});
        QCOMPARE(again.status, 1);
        QVERIFY(again.err.startsWith("brask: "));
    }

    // An item stored by another tool whose bytes aren't text can't be read, yet rm removes it.
    void removesAnItemItCannotRead()
    {
        QProcess store;
        store.start(QStringLiteral("secret-tool"), {QStringLiteral("store"), QStringLiteral("--label=raw"), QStringLiteral("service"), QStringLiteral("halvane"), QStringLiteral("account"), name});
        QVERIFY(store.waitForStarted());
        // 0xFF and 0xFE never occur in UTF-8, so the stored value can't be decoded as text.
        store.write("\xff\xfe raw");
        // The end of input tells `secret-tool` that the value is complete.
        store.closeWriteChannel();
        QVERIFY(store.waitForFinished());
        QCOMPARE(store.exitCode(), 0);
        QCOMPARE(brask({QStringLiteral("secret"), QStringLiteral("check"), name}).status, 1);
        QCOMPARE(brask({QStringLiteral("secret"), QStringLiteral("rm"), name}).status, 0);
        // `check` already gave 1 while the item was there, so it can't prove the removal. The
        // search does, by looking for the item's label.
        QProcess search;
        search.start(QStringLiteral("secret-tool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("service"), QStringLiteral("halvane"), QStringLiteral("account"), name});
        QVERIFY(search.waitForFinished());
        QVERIFY(!search.readAllStandardOutput().contains("label = raw"));
    }

    void setNeedsATerminalAndAValue()
    {
        // A QProcess gives the binary a pipe as its standard input. The value offered there must
        // be refused, and the check afterwards shows that it wasn't stored.
        QProcess process;
        process.setProcessEnvironment(binaryEnvironment(TestHome::path()));
        process.start(TestPaths::binary(), {QStringLiteral("brask"), QStringLiteral("secret"), QStringLiteral("set"), name});
        process.write("from-a-pipe\n");
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
                 QStringLiteral("brask: Run this in a terminal: it prompts for the value so it never appears in shell history or process lists.\n"));
        QCOMPARE(brask({QStringLiteral("secret"), QStringLiteral("check"), name}).status, 1);

        // An empty line stores nothing either.
        const PtyRun empty = setOnTerminal("\n");
        QCOMPARE(empty.status, 1);
        QCOMPARE(brask({QStringLiteral("secret"), QStringLiteral("check"), name}).status, 1);
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("error");
        const QString usage = QStringLiteral("brask: Usage: brask secret set|check|rm <NAME>\n");
        const QString badName = QStringLiteral("brask: Secret names are UPPER_SNAKE_CASE, e.g. GITLAB_TOKEN.\n");
        QTest::newRow("no name") << QStringList{QStringLiteral("check")} << usage;
        QTest::newRow("nothing") << QStringList{} << usage;
        // Both words are wrong here and the complaint is about the name, so the name is judged
        // first. The last row has a good name and gets the usage line.
        QTest::newRow("lower case before the sub-command") << QStringList{QStringLiteral("nonsense"), QStringLiteral("token")} << badName;
        QTest::newRow("leading digit") << QStringList{QStringLiteral("check"), QStringLiteral("1TOKEN")} << badName;
        QTest::newRow("unknown sub-command") << QStringList{QStringLiteral("show"), QStringLiteral("TOKEN")} << usage;
    }
    void usageErrors()
    {
        QFETCH(QStringList, words);
        const BinaryRun run = brask(QStringList{QStringLiteral("secret")} + words);
        QCOMPARE(run.status, 2);
        QTEST(QString::fromUtf8(run.err), "error");
    }
};

HALVANE_TEST_MAIN(BraskSecretTest)
#include "tst_brask_secret.moc"
