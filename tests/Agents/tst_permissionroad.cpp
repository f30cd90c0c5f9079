// The whole road of a permission request, in a home folder whose name a shell would expand:
// Claude Code's installed command run from Node by /bin/sh (and Codex's by a shell), the hook's
// event read by the store, the answer from the notch printed back to the agent.
#include "Agents/AgentStore.h"
#include "Agents/Hooks/HookInstaller.h"
#include "HookFixture.h"
#include "SpoolFixture.h"
#include "TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>

namespace {

QString claudeCommand(const char* event)
{
    QFile file(Paths::claudeSettings());
    file.open(QIODevice::ReadOnly);
    const QJsonObject hooks = QJsonDocument::fromJson(file.readAll()).object()["hooks"].toObject();
    return hooks[event][0]["hooks"][0]["command"].toString();
}

} // namespace

class TestPermissionRoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Paths::home().contains("$HOME"));
        HookFixture::pretendRunning();
        Paths::setAnswerFromNotch(true);
        QVERIFY(HookInstaller::installClaude());
    }

    void answerFromTheNotchReachesClaudeCode()
    {
        const QString command = claudeCommand("PermissionRequest");
        QVERIFY(command.contains(HookInstaller::marker));
        QProcess claude; // runs the hook as Claude Code does: from Node, through /bin/sh
        HookFixture::startFromNode(claude, "/bin/sh", {"-c", command},
                                   R"({"session_id":"s1","hook_event_name":"PermissionRequest","tool_name":"Bash",)"
                                   R"("tool_input":{"command":"git push"},"cwd":"/w/p"})");

        AgentStore store;
        QTRY_VERIFY_WITH_TIMEOUT((store.processEvents(AgentStore::noLimit), store.session("claude:s1").has_value()), 10000);
        const AgentSession session = *store.session("claude:s1");
        QCOMPARE(session.state, AgentState::needsApproval);
        QVERIFY(session.pending);
        QCOMPARE(claude.state(), QProcess::Running); // waiting for the notch

        store.answer(session, AgentStore::Answer::deny);
        QVERIFY(claude.waitForFinished(10000));
        QCOMPARE(claude.exitCode(), 0);
        QCOMPARE(claude.readAllStandardOutput(),
                 QByteArray(R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"The user denied this )"
                            R"(from the notch (Halvane)."},"hookEventName":"PermissionRequest"}})"));
        QVERIFY(QDir(Paths::answers()).isEmpty(QDir::Files | QDir::Hidden));
    }

    // Codex's hook, as installed, run by a shell with Codex's request on standard input: the
    // notch's answer comes back in Codex's form, in good time before the hook's own timeout.
    void answerFromTheNotchReachesCodex()
    {
        SpoolFixture::clearFolders();
        QVERIFY(HookInstaller::installCodex(false));
        QFile file(Paths::codexHome() + "/hooks.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject entry = QJsonDocument::fromJson(file.readAll())["hooks"]["PermissionRequest"][0]["hooks"][0].toObject();
        QVERIFY(entry["timeout"].toInt() > AgentStore::answerWait(AgentKind::codex));
        QProcess codex;
        codex.setProcessEnvironment(HookFixture::environment());
        codex.start("/bin/sh", {"-c", entry["command"].toString()});
        codex.write(R"({"session_id":"t1","transcript_path":"/w/p/rollout.jsonl","cwd":"/w/p","hook_event_name":"PermissionRequest",)"
                    R"("model":"gpt-5.3-codex","tool_name":"Bash","tool_input":{"command":"touch /etc/x","description":"Touch a file outside the sandbox?"}})");
        codex.closeWriteChannel();

        AgentStore store;
        QTRY_VERIFY_WITH_TIMEOUT((store.processEvents(AgentStore::noLimit), store.session("codex:t1").has_value()), 10000);
        const AgentSession session = *store.session("codex:t1");
        QCOMPARE(session.state, AgentState::needsApproval);
        QCOMPARE(session.message, QString("Wants to run touch /etc/x"));
        QVERIFY(session.pending);
        QCOMPARE(codex.state(), QProcess::Running); // waiting for the notch

        store.answer(session, AgentStore::Answer::allow);
        QVERIFY(codex.waitForFinished(10000));
        QCOMPARE(codex.exitCode(), 0);
        QCOMPARE(codex.readAllStandardOutput(),
                 QByteArray(R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})"));
        QVERIFY(QDir(Paths::answers()).isEmpty(QDir::Files | QDir::Hidden));
        QVERIFY(HookInstaller::uninstallCodex());
    }

    // A hook whose wait was shortened gives up long before the notch's own expiry: its card goes
    // at the next prune, with nothing written for it.
    void aHookThatStoppedWaitingTakesItsCard()
    {
        SpoolFixture::clearFolders();
        QVERIFY(HookInstaller::installCodex(false));
        QFile file(Paths::codexHome() + "/hooks.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject entry = QJsonDocument::fromJson(file.readAll())["hooks"]["PermissionRequest"][0]["hooks"][0].toObject();
        QProcess codex;
        codex.setProcessEnvironment(HookFixture::environment({{"HALVANE_ANSWER_WAIT", "1"}}));
        codex.start("/bin/sh", {"-c", entry["command"].toString()});
        codex.write(R"({"session_id":"t2","cwd":"/w/p","hook_event_name":"PermissionRequest","tool_name":"Bash",)"
                    R"("tool_input":{"command":"touch /etc/x"}})");
        codex.closeWriteChannel();
        AgentStore store;
        QTRY_VERIFY_WITH_TIMEOUT((store.processEvents(AgentStore::noLimit), store.session("codex:t2").has_value()), 10000);
        QVERIFY(store.session("codex:t2")->pending);

        QVERIFY(codex.waitForFinished(10000));
        QCOMPARE(codex.readAllStandardOutput(), QByteArray()); // the question is back with Codex
        store.prune();
        QVERIFY(!store.session("codex:t2")->pending);
        QVERIFY(QDir(Paths::answers()).isEmpty(QDir::Files | QDir::Hidden));
        QVERIFY(HookInstaller::uninstallCodex());
    }

    // Nobody waits for an answer once the agent that asked is killed, its hook is, or the shell
    // that ran the hook is: the card leaves at the next tick (with its session when the agent is
    // gone), a hook left behind stops waiting, and nothing is written for it when the agent goes
    // on with its next step.
    void aRequestNobodyWaitsForLeaves_data()
    {
        QTest::addColumn<QString>("killed");
        QTest::newRow("the agent") << "agent";
        QTest::newRow("the hook") << "hook";
        QTest::newRow("the shell that ran the hook") << "shell";
    }

    void aRequestNobodyWaitsForLeaves()
    {
        QFETCH(QString, killed);
        SpoolFixture::clearFolders();
        const QString session = "gone-" + killed;
        const auto event = [&](const char* name) {
            return QJsonDocument(QJsonObject{{"session_id", session}, {"hook_event_name", name}, {"tool_name", "Bash"}, {"tool_input", QJsonObject{{"command", "git push"}}}, {"cwd", "/w/p"}})
                .toJson(QJsonDocument::Compact);
        };
        const QByteArray request = event("PermissionRequest");
        QProcess claude;
        // The shell stays between the agent and the hook, as one that runs more than the command does.
        HookFixture::startFromNode(claude, "/bin/sh", {"-c", claudeCommand("PermissionRequest") + "; exit $?"}, request);
        AgentStore store;
        const QString id = "claude:" + session;
        QTRY_VERIFY_WITH_TIMEOUT((store.processEvents(AgentStore::noLimit), store.session(id) && store.session(id)->pending), 10000);
        const QString requestId = store.session(id)->pending->requestId;
        const qint64 hook = requestId.section('-', -1).toLongLong();
        qint64 shell = 0;
        QFile stat("/proc/" + QString::number(hook) + "/stat");
        QVERIFY(stat.open(QIODevice::ReadOnly));
        shell = stat.readAll().split(')').last().trimmed().split(' ').value(1).toLongLong();
        QVERIFY(shell > 1);

        ::kill(pid_t(killed == "agent" ? claude.processId() : killed == "hook" ? hook
                                                                               : shell),
               SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(AgentStore::hookGone(requestId), 5000); // no hook waits on
        if (killed != "agent") {
            // The agent asks in its own prompt and goes on.
            HookFixture::run({"claude"}, event("PostToolUse"));
            store.processEvents(AgentStore::noLimit);
        }
        store.tick();
        QVERIFY(!store.session(id) || !store.session(id)->pending);
        QCOMPARE(store.session(id).has_value(), killed != "agent");
        QCOMPARE(QDir(Paths::answers()).entryList(QDir::Files | QDir::Hidden), QStringList());
        claude.kill();
        claude.waitForFinished();
    }

    // Answers no hook will read go at the tick: a gone hook's, and one older than any wait.
    void answersNobodyReadsAreRemoved()
    {
        SpoolFixture::clearFolders();
        QProcess gone;
        gone.start("true");
        QVERIFY(gone.waitForStarted());
        const qint64 goneId = gone.processId();
        QVERIFY(gone.waitForFinished());
        const QString dead = "1765000000123456-" + QString::number(goneId);
        const QString mine = "1765000000123457-" + QString::number(QCoreApplication::applicationPid());
        QDir().mkpath(Paths::answers());
        for (const QString& name : {dead + ".json", "." + dead + ".tmp", mine + ".json", "stale-" + mine + ".json"})
            QVERIFY(AtomicFile::write(Paths::answers() + "/" + name, {}));
        QFile stale(Paths::answers() + "/stale-" + mine + ".json");
        QVERIFY(stale.open(QIODevice::ReadWrite));
        QVERIFY(stale.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-700), QFileDevice::FileModificationTime));
        stale.close();
        AgentStore store;
        store.tick();
        QCOMPARE(QDir(Paths::answers()).entryList(QDir::Files | QDir::Hidden), QStringList{mine + ".json"});
    }

    void otherAgentsFindTheScriptToo()
    {
        SpoolFixture::clearFolders();
        // Codex reads the path back from its TOML line.
        QVERIFY(HookInstaller::installCodex(false));
        const auto arguments = HookInstaller::parseStringArray(HookInstaller::codexLine());
        QVERIFY(arguments);
        QCOMPARE(*arguments, (QStringList{Paths::hook(), "codex"}));
        // Cursor runs its command through the shell as well.
        QVERIFY(HookInstaller::installCursor());
        QFile file(HookInstaller::cursorHooksPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString command = QJsonDocument::fromJson(file.readAll())["hooks"]["beforeSubmitPrompt"][0]["command"].toString();
        QProcess cursor;
        cursor.setProcessEnvironment(HookFixture::environment());
        cursor.start("/bin/sh", {"-c", command});
        cursor.write(R"({"conversation_id":"c","hook_event_name":"beforeSubmitPrompt"})");
        cursor.closeWriteChannel();
        QVERIFY(cursor.waitForFinished(10000));
        QCOMPARE(cursor.readAllStandardOutput(), QByteArray("{\"continue\":true}\n"));
        QCOMPARE(HookFixture::events().size(), 1);
    }
};

// A home folder with every character that a careless quote lets a shell expand.
HALVANE_TEST_ENTRY
{
    TestHome::setUp();
    const QString home = TestHome::path() + "/it's $HOME `id` \"q\" \\x";
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    QCoreApplication app(argc, argv);
    TestPermissionRoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_permissionroad.moc"
