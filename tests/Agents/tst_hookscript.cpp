// The real hook script, run by zsh: the events it drops, what it prints, the answer wait.
#include "Agents/AgentStore.h"
#include "HookFixture.h"
#include "SpoolFixture.h"
#include "TestHome.h"
#include "TestPaths.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace HookFixture;

namespace {

using Env = QMap<QString, QString>;

// The blank before the colon is deliberate: JSON allows it, so the script must still recognise the
// event when the name and the colon don't touch.
const QByteArray permissionRequest
    = R"({"session_id":"s","hook_event_name" : "PermissionRequest","tool_name":"Bash","tool_input":{"command":"ls"}})";

// Codex's hook events as it sends them, one a line: a turn that asks to run a command.
QList<QByteArray> codexEvents()
{
    QFile file(TestPaths::fixture("/agents/codex-hook-events.jsonl"));
    // Trimming drops the final newline, which would otherwise add an empty event at the end.
    // Without the fixture the list is empty, and value() then gives empty bytes instead of reading
    // out of range.
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().split('\n') : QList<QByteArray>();
}

// The fourth line of the fixture is the permission request. The tests use the third, value(2), as
// an event that must not wait, so the order of the lines in the fixture matters.
QByteArray codexRequest() { return codexEvents().value(3); }

int modeOf(const QString& path)
{
    struct stat st { };
    // -1 when the file can't be looked at, which equals no mode, so a missing file fails a
    // comparison instead of passing for mode 0.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Waits for the script's event file and returns its name without ".json". The script writes
// it under a hidden temporary name first, which doesn't count until it is renamed into place.
QString awaitEvent()
{
    // Stays empty if no event comes within 5 seconds. The result of the wait is dropped, so
    // callers have to check the name before they use it.
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            for (const QString& file : events())
                if (!file.startsWith(QLatin1Char('.')) && file.endsWith(QLatin1String(".json"))) {
                    // Cuts off ".json", five characters. What remains also names the answer file
                    // the script waits for.
                    found = file.chopped(5);
                    return true;
                }
            return false;
        },
        5000);
    return found;
}

// Whether the script is asleep in its wait for the answer (the one select of its loop), and how
// often it has gone to sleep so far, as /proc tells of the process.
struct Asleep {
    bool waiting = false;
    // -1 says that nothing could be read, as for a process that has ended; a real count is never
    // negative.
    long sleeps = -1;
};
Asleep asleep(const QProcess& hook)
{
    const QString proc = QStringLiteral("/proc/%1/").arg(hook.processId());
    QFile wchan(proc + "wchan");
    QFile status(proc + "status");
    if (!wchan.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
        return {};
    Asleep out;
    // The name of the kernel function the process sleeps in. A process inside select or poll shows
    // this one; one that is busy or waits for something else doesn't.
    out.waiting = wchan.readAll().startsWith("poll_schedule_timeout");
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:"))
            out.sleeps = line.mid(line.indexOf(':') + 1).trimmed().toLong();
    return out;
}

// Waits until the script has been round its wait at least once: asleep in it again after a sleep
// that ended, so every check of a round (is the app running, is the agent) has passed.
bool waitedARound(const QProcess& hook)
{
    // The count at the first sight of the script asleep, or -1 until then.
    long first = -1;
    return QTest::qWaitFor(
        [&] {
            const Asleep now = asleep(hook);
            // Counts read while the script is awake are ignored: its start-up sleeps too, for
            // reading files and for child processes, and those sleeps aren't rounds of the wait.
            if (!now.waiting)
                return false;
            if (first < 0)
                first = now.sleeps;
            // One long sleep keeps its count, however often it is looked at. If the first look
            // finds 5, the wait is over when the script is asleep again with 6 or more. A script
            // that has exited never gets there, so the result is false after 20 seconds.
            return now.sleeps > first;
        },
        20000);
}

void writeAnswer(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(Paths::answers());
    const QString path = Paths::answers() + "/" + name + ".json";
    // Written under a hidden name and then moved into place, so the waiting script can't find the
    // file half written. That matters because an empty answer has a meaning of its own.
    QVERIFY(AtomicFile::writeVia(Paths::answers() + "/." + name + ".tmp", path, bytes));
}

} // namespace

// Each test starts the script as a process of its own and judges it from outside: by its exit
// status, its output and the files it leaves.
class TestHookScript : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        SpoolFixture::clearFolders();
        // The script does nothing unless the app seems to be running, so this is the starting
        // point for the tests; those about an absent app undo it themselves.
        pretendRunning();
        // Without the marker the script doesn't wait for an answer. A test that needs the wait
        // turns it on, and this keeps that from reaching the next test.
        QFile::remove(Paths::answerFlag());
    }

    void writesOneEvent_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<Env>("env");
        QTest::addColumn<QByteArray>("expected"); // the event, compact

        // The expected bytes have their keys in alphabetical order because QJsonObject sorts them,
        // whatever order the script writes.
        QTest::newRow("Claude Code on standard input")
            << QStringList{"claude"} << QByteArray(R"({"session_id":"s"})") << Env{{"TERM_PROGRAM", "kitty"}}
            << QByteArray(R"({"agent":"claude","bundle":"","payload":{"session_id":"s"},"term":"kitty"})");
        // The payload goes through Qt's parser and back so that its keys and blanks take the same
        // form as those of the event it is compared with.
        QTest::newRow("Codex's hooks send the JSON on standard input")
            << QStringList{"codex"} << codexEvents().value(2) << Env{}
            << R"({"agent":"codex","bundle":"","payload":)" + QJsonDocument::fromJson(codexEvents().value(2)).toJson(QJsonDocument::Compact)
                + R"(,"term":""})";
        QTest::newRow("Codex passes the JSON as argument; standard input isn't read")
            << QStringList{"codex", R"({"type":"agent-turn-complete"})"} << QByteArray("ignored") << Env{}
            << QByteArray(R"({"agent":"codex","bundle":"","payload":{"type":"agent-turn-complete"},"term":""})");
        // Both fall back: the agent to "claude" and the payload to an empty object, so that the
        // event is still valid JSON.
        QTest::newRow("no arguments, nothing on standard input")
            << QStringList{} << QByteArray() << Env{}
            << QByteArray(R"({"agent":"claude","bundle":"","payload":{},"term":""})");
        QTest::newRow("empty argument falls back to standard input")
            << QStringList{"codex", ""} << QByteArray("[1]") << Env{}
            << QByteArray(R"({"agent":"codex","bundle":"","payload":[1],"term":""})");
        QTest::newRow("the terminal's X window stands for the bundle")
            << QStringList{"claude"} << QByteArray("{}") << Env{{"WINDOWID", "29360135"}}
            << QByteArray(R"({"agent":"claude","bundle":"x11:29360135","payload":{},"term":""})");
        QTest::newRow("a bundle identifier wins over the window")
            << QStringList{"claude"} << QByteArray("{}") << Env{{"WINDOWID", "7"}, {"__CFBundleIdentifier", "com.x.term"}}
            << QByteArray(R"({"agent":"claude","bundle":"com.x.term","payload":{},"term":""})");
        // Quotes, a backslash, a tab, a newline and a control character would each break the JSON
        // if copied as they are. The literal is split after \x01 because C++ would otherwise take
        // the d that follows as another hex digit.
        QTest::newRow("names are JSON-escaped")
            << QStringList{"we\"ird\\agent"} << QByteArray("{}")
            << Env{{"TERM_PROGRAM", "a\tb\nc\x01"
                                    "d"},
                   {"__CFBundleIdentifier", "q\"b"}}
            << SpoolFixture::json("{'agent':'we\\'ird\\\\agent','bundle':'q\\'b','payload':{},'term':'a\\tb\\nc\\u0001d'}");
    }

    void writesOneEvent()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(Env, env);
        QFETCH(QByteArray, expected);

        const Run result = run(arguments, input, env);
        QCOMPARE(result.status, 0);
        // Standard output goes back to the agent, so an event that asks nothing must leave it
        // empty.
        QCOMPARE(result.out, QByteArray());
        const QStringList files = events();
        QCOMPARE(files.size(), 1);
        // At least eleven digits, so ten of seconds and one or more of the fraction, then a dash
        // and another number. By that rule 17000000005-42 is half a second after 1700000000.
        static const QRegularExpression name(QStringLiteral("^\\d{11,}-\\d+\\.json$"));
        QVERIFY2(name.match(files.first()).hasMatch(), qPrintable(files.first()));
        // Dated now by the spool's rule (ten digits of seconds, then the fraction).
        const QDateTime at = AgentStore::date(files.first().chopped(5));
        QVERIFY(qAbs(at.secsTo(QDateTime::currentDateTimeUtc())) < 60);

        QFile file(Paths::events() + "/" + files.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The closing brace and the newline show that the event was written to its end.
        QVERIFY(bytes.endsWith("}\n"));
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        // Compares the messages rather than a flag, so a failure prints what is wrong with the
        // JSON.
        QCOMPARE(error.errorString(), QJsonParseError{}.errorString());
        QCOMPARE(document.toJson(QJsonDocument::Compact), expected);
    }

    // Node-based agents hand the hook a socket, others a pipe or a file; a closed standard input
    // reads as an empty event. Large payloads take several reads.
    void readsStandardInputOfEveryKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("payload"); // compact; empty: the input as it is

        // In the raw string \n stays a backslash and an n, an escape inside the JSON, while the
        // literal on the next line adds a real newline. The script must carry the first through
        // unchanged, the single quotes too.
        const QByteArray event = R"({"session_id":"s","tool_input":{"command":"printf 'a\n'"}})"
                                 "\n";
        const QByteArray large = "{\"session_id\":\"s\",\"tool_response\":\"" + QByteArray(300000, 'x') + "\"}\n";
        QTest::newRow("pipe") << "pipe" << event << QByteArray();
        QTest::newRow("file") << "file" << event << QByteArray();
        QTest::newRow("socket from Node") << "socket" << event << QByteArray();
        QTest::newRow("socket from Node, large") << "socket" << large << QByteArray();
        QTest::newRow("socket from Node, only a newline") << "socket" << QByteArray("\n") << QByteArray("{}");
        QTest::newRow("closed") << "closed" << QByteArray() << QByteArray("{}");
    }

    void readsStandardInputOfEveryKind()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, payload);
        // Most rows expect their own input back, so they leave the payload empty and it is worked
        // out here in compact form.
        if (payload.isEmpty())
            payload = QJsonDocument::fromJson(input).toJson(QJsonDocument::Compact);

        QProcess hook;
        if (kind == "socket") {
            QProcess probe; // the premise: what Node gives its children is a socket
            startFromNode(probe, "/bin/sh", {"-c", "test -S /dev/stdin"}, "x");
            QVERIFY(probe.waitForFinished(20000));
            QCOMPARE(probe.exitCode(), 0);
            startFromNode(hook, Paths::hook(), {"claude"}, input);
        } else if (kind == "file") {
            const QString file = TestHome::path() + "/input.json";
            QVERIFY(AtomicFile::write(file, input));
            hook.setStandardInputFile(file);
            hook.setProcessEnvironment(environment());
            hook.start(Paths::hook(), {"claude"});
        } else if (kind == "closed") {
            hook.setProcessEnvironment(environment());
            // The shell closes standard input and then replaces itself with the hook, so the
            // process waited for below is the hook. The path comes in as $0, which spares quoting
            // it inside the command.
            hook.start("/bin/sh", {"-c", R"(exec "$0" claude <&-)", Paths::hook()});
        } else {
            start(hook, {"claude"}, input);
        }
        QVERIFY(hook.waitForFinished(20000));
        QCOMPARE(hook.exitCode(), 0);
        // A shell that reads from a closed descriptor complains on standard error, which would
        // show here even with an exit status of 0.
        QCOMPARE(hook.readAllStandardError(), QByteArray());

        QCOMPARE(events().size(), 1);
        QFile file(Paths::events() + "/" + events().first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();
        // Only the payload is compared; the agent and terminal fields are covered by the test of
        // single events.
        QCOMPARE(QJsonDocument(written["payload"].toObject()).toJson(QJsonDocument::Compact), payload);
    }

    void cursorPromptIsLetThrough()
    {
        Run result = run({"cursor"}, R"({"conversation_id":"c","hook_event_name":"beforeSubmitPrompt"})");
        // Cursor waits for leave to send the prompt, so this event needs a reply, while the file
        // edit below gets none. Both are still recorded, hence two events at the end.
        QCOMPARE(result.out, QByteArray("{\"continue\":true}\n"));
        result = run({"cursor"}, R"({"conversation_id":"c","hook_event_name":"afterFileEdit"})");
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(events().size(), 2);
    }

    // A stale or missing pid file: nothing is written, and a permission request doesn't wait.
    void doesNothingWhileTheAppIsntRunning_data()
    {
        QTest::addColumn<QByteArray>("pid"); // "-": no pid file
        QTest::addColumn<QByteArray>("appPath");
        // The path that would match a live app, so in the first three rows the pid file alone is
        // at fault.
        const QByteArray self = Paths::executablePath().toUtf8();
        QTest::newRow("no pid file") << QByteArray("-") << self;
        // Above the largest process id Linux gives out, 4194304, so no process can have it.
        QTest::newRow("dead process") << QByteArray("999999999") << self;
        // Starts with digits, so a check that read just the leading number would take it for
        // process 12.
        QTest::newRow("not a number") << QByteArray("12ab") << self;
        // The process is alive, being this test, but the path names another program: a live pid
        // alone isn't proof that the app runs.
        QTest::newRow("pid taken over by another program") << QByteArray::number(::getpid()) << QByteArray("/opt/other/halvane");
        QTest::newRow("no app-path") << QByteArray::number(::getpid()) << QByteArray("-");
    }

    void doesNothingWhileTheAppIsntRunning()
    {
        QFETCH(QByteArray, pid);
        QFETCH(QByteArray, appPath);
        // The marker is on and the event is a permission request, which is what would make the
        // script wait if it took the app to be running.
        Paths::setAnswerFromNotch(true);
        QFile::remove(Paths::pidFile());
        QFile::remove(Paths::appPathFile());
        if (pid != "-")
            AtomicFile::write(Paths::pidFile(), pid);
        if (appPath != "-")
            AtomicFile::write(Paths::appPathFile(), appPath);

        const Run result = run({"claude"}, permissionRequest);
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, QByteArray());
        QVERIFY(events().isEmpty());
    }

    // An agent run by the Widget Studio writes nothing, not even a permission request.
    void studioRunsWriteNothing()
    {
        Paths::setAnswerFromNotch(true);
        Run result = run({"claude"}, permissionRequest, Env{{"HALVANE_STUDIO", "1"}});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, QByteArray());
        QVERIFY(events().isEmpty());
        // The value counts, not the presence of the variable: with "0" the event is written as
        // usual.
        result = run({"claude"}, R"({"session_id":"s"})", Env{{"HALVANE_STUDIO", "0"}});
        QCOMPARE(events().size(), 1);
    }

    void printsTheAnswer_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QByteArray>("answer");
        const QByteArray allow = R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})";
        QTest::newRow("decision") << "claude" << allow;
        QTest::newRow("empty: the terminal decides") << "claude" << QByteArray();
        // Shell command substitution drops newlines at the end, so an answer passed on that way
        // would lose the last two here.
        QTest::newRow("bytes as they are") << "claude" << QByteArray("line one\nline two\n\n");
        QTest::newRow("Codex, allowed") << "codex" << allow;
        QTest::newRow("Codex, denied with the notch's reason")
            << "codex"
            << QByteArray(R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"The user denied this from the notch (Halvane)."},"hookEventName":"PermissionRequest"}})");
        QTest::newRow("Codex, answered in the terminal") << "codex" << QByteArray();
    }

    void printsTheAnswer()
    {
        QFETCH(QString, agent);
        QFETCH(QByteArray, answer);
        Paths::setAnswerFromNotch(true);
        QProcess hook;
        start(hook, {agent}, agent == "codex" ? codexRequest() : permissionRequest);
        const QString name = awaitEvent();
        QVERIFY(!name.isEmpty());
        // Shows that the script really waits, going round its checks, before any answer exists. An
        // answer written at once could be found on the first look and prove nothing about the
        // wait.
        QVERIFY(waitedARound(hook));
        QCOMPARE(hook.state(), QProcess::Running);

        writeAnswer(name, answer);
        QVERIFY(hook.waitForFinished(10000));
        QCOMPARE(hook.exitCode(), 0);
        QCOMPARE(hook.readAllStandardOutput(), answer);
        // The script takes the answer away once it has printed it, so none is left in the folder
        // after the exchange.
        QVERIFY(!QFile::exists(Paths::answers() + "/" + name + ".json"));
    }

    // Nobody answers in the notch: when its wait ends, the hook exits with no output and the
    // agent asks in its own prompt. The test shortens the wait.
    void givesTheQuestionBackWhenTheWaitEnds_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::newRow("Claude Code") << "claude";
        QTest::newRow("Codex") << "codex";
    }

    void givesTheQuestionBackWhenTheWaitEnds()
    {
        QFETCH(QString, agent);
        Paths::setAnswerFromNotch(true);
        QProcess hook;
        // The wait can't be much shorter: the script has to go to sleep a second time before it
        // ends, or the check for a full round below would fail.
        start(hook, {agent}, agent == "codex" ? codexRequest() : permissionRequest, Env{{"HALVANE_ANSWER_WAIT", "2"}});
        QVERIFY(!awaitEvent().isEmpty());
        QVERIFY(waitedARound(hook));
        QCOMPARE(hook.state(), QProcess::Running);
        QVERIFY(hook.waitForFinished(20000));
        QCOMPARE(hook.exitCode(), 0);
        // Empty output is what hands the question back; an exit with an error or a message could
        // be taken for an answer.
        QCOMPARE(hook.readAllStandardOutput(), QByteArray());
        QCOMPARE(hook.readAllStandardError(), QByteArray());
    }

    // These run to their end at once (the helper fails a run that waits).
    void waitsOnlyForRequestsTheNotchAnswers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("marker");
        QTest::newRow("no marker") << QStringList{"claude"} << permissionRequest << false;
        // Still a permission request, but for a tool whose question the notch doesn't answer. The
        // blank before the colon checks that the tool's name is found in that form too.
        QTest::newRow("AskUserQuestion") << QStringList{"claude"}
                                         << QByteArray(R"({"hook_event_name":"PermissionRequest","tool_name" :"AskUserQuestion"})") << true;
        QTest::newRow("ExitPlanMode") << QStringList{"claude"}
                                      << QByteArray(R"({"hook_event_name":"PermissionRequest","tool_name":"ExitPlanMode"})") << true;
        QTest::newRow("another event") << QStringList{"claude"}
                                       << QByteArray(R"({"hook_event_name":"PreToolUse","tool_name":"Bash"})") << true;
        // The very request that makes Claude Code's hook wait: under another agent's name it must
        // not.
        QTest::newRow("another agent") << QStringList{"cursor"} << permissionRequest << true;
        QTest::newRow("Codex, no marker") << QStringList{"codex"} << codexRequest() << false;
        QTest::newRow("Codex, another event") << QStringList{"codex"} << codexEvents().value(2) << true;
        // Codex's older way of telling hands over the JSON as an argument and expects no reply, so
        // there is nothing to wait for.
        QTest::newRow("Codex's notify") << QStringList{"codex", R"({"type":"agent-turn-complete","thread-id":"t"})"} << QByteArray() << true;
    }

    void waitsOnlyForRequestsTheNotchAnswers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, payload);
        QFETCH(bool, marker);
        Paths::setAnswerFromNotch(marker);
        const Run result = run(arguments, payload);
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, QByteArray());
        // Not waiting doesn't mean not telling: the event is dropped in each of these cases.
        QCOMPARE(events().size(), 1);
    }

    // The application quits while the script waits: the script gives the agent back its prompt.
    void stopsWaitingWhenTheAppQuits()
    {
        QProcess app;
        app.start("sleep", {"60"});
        // Needed before the two files are written: until the program has started there is no
        // process id, and /proc would not yet point at sleep.
        QVERIFY(app.waitForStarted());
        AtomicFile::write(Paths::pidFile(), QByteArray::number(app.processId()));
        // Takes the path from /proc because "sleep" may be a link to another file, and the script
        // would then see a program that doesn't match the path.
        AtomicFile::write(Paths::appPathFile(),
                          QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(app.processId())).toUtf8());
        Paths::setAnswerFromNotch(true);

        QProcess hook;
        start(hook, {"claude"}, permissionRequest);
        QVERIFY(!awaitEvent().isEmpty());
        // The script must be past its first check of the app. Killed earlier, the app would look
        // as if it had never run, and the test would pass without any wait having been broken off.
        QVERIFY(waitedARound(hook));
        QCOMPARE(hook.state(), QProcess::Running);
        app.kill();
        // Collects the killed process. Until then its id stays in the process table, and a check
        // for that id could still find it.
        app.waitForFinished();
        QVERIFY(hook.waitForFinished(10000));
        QCOMPARE(hook.exitCode(), 0);
        QCOMPARE(hook.readAllStandardOutput(), QByteArray());
    }

    void installKeepsAnIdenticalScript()
    {
        QCOMPARE(AtomicFile::read(Paths::hook()).value_or(""), HookScript::contents());
        QCOMPARE(modeOf(Paths::hook()), 0755);
        QVERIFY(HookScript::contents().startsWith("#!/bin/zsh\n# Halvane agent hook v6. Installed and updated by Halvane.\n"));

        ::chmod(QFile::encodeName(Paths::hook()).constData(), 0700);
        HookScript::install();
        // 0700 serves as a mark: writing the script again would have set 0755, so finding it
        // unchanged shows that the file wasn't touched.
        QCOMPARE(modeOf(Paths::hook()), 0700); // identical text: left alone

        // Both the text and the mode are wrong here, and the mode doesn't let the script run. The
        // install has to put both right, not just the text.
        AtomicFile::write(Paths::hook(), "#!/bin/zsh\n# v3\n", 0600);
        HookScript::install();
        QCOMPARE(AtomicFile::read(Paths::hook()).value_or(""), HookScript::contents());
        QCOMPARE(modeOf(Paths::hook()), 0755);
    }
};

HALVANE_TEST_MAIN(TestHookScript)
#include "tst_hookscript.moc"
