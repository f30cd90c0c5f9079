/*
 * Drives the widget builder through whole runs with fake agents. A run begins with setAgent,
 * setPrompt and build; the builder turns the agent's output into steps, a session id and a
 * summary, and ends either finished with a widget name or failed with a message. FAKE_AGENT_MODE
 * must be set before build, because the agent inherits it at its start, and the fake writes its
 * arguments, prompt and process ids to record files that the tests read back. init gives each test
 * an empty data folder, a new store and a new host. The tests of single events feed consume,
 * handle or addStep directly and start no process.
 */
#include "Custom/CommandRunner.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetSecrets.h"
#include "Custom/WidgetBuilder.h"
#include "Support/Defaults.h"
#include "Support/Settings/CustomWidgetSettings.h"
#include "Support/Paths.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>

#include <csignal>
#include <memory>

// The Studio engine against fake coding agents: small scripts on the PATH that the user's login
// shell sets up in ~/.profile, printing a recorded event stream and writing a widget.
class WidgetBuilderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void findsAgentsThroughTheLoginShell();
    void refreshPicksTheSavedAgent();
    void buildRunsTheAgentAndFindsItsWidget();
    void userTextNeverReachesAShell();
    void failures_data();
    void failures();
    void agentMissing();
    void cancelStopsTheWholeGroupAndIgnoresTheLateEnd();
    void agentKilledMidRun();
    void followUpContinuesTheConversation();
    void markerFallsBackToTargetThenChangedFolder();
    void marker_data();
    void marker();
    void streamIsReadByLines();
    void claudeAndPlainEvents();
    void codexEvents();
    void stepsMergeRepeatsAndAreCapped();
    void timelineReachesTheViewRowByRow();
    void describe_data();
    void describe();
    void openRules();
    void handOffFile();
    void galleryAdd();
    void missingSecretsAreCachedAndRefreshedAfterASave();

private:
    void writeAgent(const QString& command, const QByteArray& body);
    QString record(const QString& suffix) const;

    // One folder serves the whole class, since the profile written in initTestCase names it. Only
    // its bin folder is emptied between tests.
    QTemporaryDir m_bin;
    CustomWidgetStore* m_store = nullptr;

    // The running app as the engine sees it; what the engine asks of it is recorded.
    struct RecordingHost final : WidgetBuilder::Host {
        // Borrowed: init creates the store and cleanup deletes it.
        CustomWidgetStore* widgets = nullptr;
        // One entry for each message, with icon, text, detail and the number of seconds as text,
        // so a whole list can be compared at once.
        QList<QStringList> flashes;
        // No test changes this, so the end of a run counts as unseen until the builder is opened.
        bool notchOpen = false;
        bool collapsed = false;
        QStringList unhidden;
        QStringList selected;
        CustomWidgetStore* store() override { return widgets; }
        void flash(const QString& icon, const QString& text, const QString& detail, double seconds) override
        {
            flashes << QStringList{icon, text, detail, QString::number(seconds)};
        }
        bool notchExpanded() override { return notchOpen; }
        void collapseNotch() override { collapsed = true; }
        void unhideTab(const QString& key) override { unhidden << key; }
        void selectTab(const QString& key) override { selected << key; }
    };
    // Builders hold this host by reference. They are locals of a test and are gone before init
    // puts a new host here.
    std::unique_ptr<RecordingHost> m_host;
};

namespace {

using Agent = WidgetBuilder::Agent;

// How long a step of an agent run may take on a busy machine.
constexpr int kRunWait = 15000;
// The second field is the command that the login shell looks up, so it must match the file name
// given to writeAgent.
const Agent claude{AgentKind::claude, QStringLiteral("claude")};
const Agent codex{AgentKind::codex, QStringLiteral("codex")};

// One recorded Claude Code run. FAKE_AGENT_MODE picks how it ends.
const QByteArray fakeClaude = R"SH(#!/bin/sh
rec="$FAKE_AGENT_RECORD"
{ echo "pwd=$(pwd)"; echo "studio=$HALVANE_STUDIO"; echo "session=$HV_SESSION"; for a in "$@"; do echo "arg=$a"; done; } > "$rec.args"
printf '%s' "$HV_PROMPT" > "$rec.prompt"
if [ "$FAKE_AGENT_MODE" = hang ]; then
  printf '%s\n' '{"type":"system","subtype":"init","session_id":"sess-hang"}'
  sleep 300 &
  echo "$$ $!" > "$rec.pids"
  wait
  exit 0
fi
printf '%s\n' '{"type":"system","subtype":"init","session_id":"sess-123"}'
printf '%s\n' '{"type":"assistant","message":{"content":[{"type":"tool_use","name":"Read","input":{"file_path":"/x/skill/SKILL.md"}}]}}'
printf '%s\n' '{"type":"assistant","message":{"content":[{"type":"tool_use","name":"Bash","input":{"command":"brask new load-average"}}]}}'
case "$FAKE_AGENT_MODE" in
success)
  mkdir -p load-average
  printf '{"title":"Load average","entry":"run.sh","refresh":"5s"}' > load-average/widget.json
  printf '#!/bin/sh\necho "Load: 0.42"\n' > load-average/run.sh
  chmod +x load-average/run.sh
  printf '%s\n' '{"type":"assistant","message":{"content":[{"type":"tool_use","name":"Bash","input":{"command":"brask validate load-average"}}]}}'
  printf '%s\n' '{"type":"assistant","message":{"content":[{"type":"text","text":"**Shows** the load average.\nWIDGET: load-average"}]}}'
  exit 1 ;;
secret)
  mkdir -p keyed
  printf '{"title":"Keyed","entry":"run.sh","secrets":["HV_TEST_TOKEN","HV_TEST_USER"]}' > keyed/widget.json
  printf '#!/bin/sh\necho "$HV_TEST_TOKEN"\n' > keyed/run.sh
  chmod +x keyed/run.sh
  printf '%s\n' 'WIDGET: keyed' ;;
more-secrets)
  printf '{"title":"Keyed","entry":"run.sh","secrets":["HV_TEST_TOKEN","HV_TEST_USER","HV_TEST_HOST"]}' > widget.json
  printf '%s\n' '{"type":"result","result":"Added a host.","session_id":"sess-789"}' ;;
edit)
  echo "# touched" >> run.sh
  printf '%s\n' '{"type":"result","result":"Changed it.","session_id":"sess-456"}' ;;
fail)
  echo 'something broke' >&2
  exit 3 ;;
said)
  printf '%s\n' '{"type":"result","result":"**I could not** reach the API.\nWIDGET: ."}' ;;
esac
exit 0
)SH";

bool alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

// A missing file gives an empty list, and a file that is created but not yet written gives a
// single 0. Tests that need both processes therefore wait until the list has two entries.
QList<qint64> pids(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<qint64> list;
    for (const QByteArray& word : file.readAll().simplified().split(' '))
        list << word.toLongLong();
    return list;
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Only the texts of the steps are compared in most places, so icons and done marks need checks of
// their own.
QStringList texts(const WidgetBuilder& b)
{
    QStringList list;
    for (const auto& step : b.steps())
        list << step.text;
    return list;
}

// A failed QVERIFY in here leaves only this helper: the test is marked as failed, but its caller
// goes on.
void writeWidget(const QString& name)
{
    const QString dir = Paths::widgets() + '/' + name;
    QDir().mkpath(dir);
    QFile manifest(dir + "/widget.json");
    QVERIFY(manifest.open(QIODevice::WriteOnly));
    manifest.write(R"({"title":"Old","entry":"run.sh"})");
    manifest.close();
    QFile script(dir + "/run.sh");
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho hi\n");
    script.close();
    script.setPermissions(QFile::Permissions(0x7700));
}

void setOld(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The time can be set only on an open file. One hour back is clearly before the start of any
    // run in the test, so the file can't pass for one the agent changed.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

} // namespace

void WidgetBuilderTest::initTestCase()
{
    QVERIFY(m_bin.isValid());
    // The builder starts agents through the user's shell. /bin/sh reads ~/.profile when it is a
    // login shell, which is how the fake agents get onto the PATH.
    qputenv("SHELL", "/bin/sh");
    // The agents inherit this as the common start of their record files and add .args, .prompt or
    // .pids to it.
    qputenv("FAKE_AGENT_RECORD", QFile::encodeName(m_bin.path() + "/record"));
    // The login shell's own start-up file puts the agents on the PATH, as a user's would.
    QFile profile(TestHome::path() + "/.profile");
    QVERIFY(profile.open(QIODevice::WriteOnly));
    // The fake folder goes in front of the old PATH, so a fake wins over a real agent of the same
    // name on the machine.
    profile.write("PATH=\"" + QFile::encodeName(m_bin.path()) + "/bin:$PATH\"\nexport PATH\n");
}

void WidgetBuilderTest::init()
{
    // Cleared before the store is created below, so the new store doesn't find the widgets of the
    // previous test.
    QDir(Paths::root()).removeRecursively();
    QDir(m_bin.path() + "/bin").removeRecursively();
    QDir().mkpath(m_bin.path() + "/bin");
    // Old record files would satisfy a wait too early. The cancel test, for example, waits for two
    // process ids and would take those of an earlier run.
    for (const char* suffix : {".args", ".prompt", ".pids"})
        QFile::remove(record(QString::fromLatin1(suffix)));
    // build saves the chosen agent, so without this the choice of one test would carry over to the
    // next.
    Defaults::shared().remove("studioAgent");
    qputenv("FAKE_AGENT_MODE", "success");
    m_store = new CustomWidgetStore(Defaults::shared(), {}, this);
    m_host = std::make_unique<RecordingHost>();
    m_host->widgets = m_store;
}

void WidgetBuilderTest::cleanup()
{
    // In hang mode the fake leaves a shell and a sleep of 300 seconds. When a test fails before it
    // stops them, they are killed here.
    for (qint64 pid : pids(record(".pids")))
        if (alive(pid))
            ::kill(pid_t(pid), SIGKILL);
    delete m_store;
    m_store = nullptr;
}

QString WidgetBuilderTest::record(const QString& suffix) const { return m_bin.path() + "/record" + suffix; }

// Writing the same command again replaces the agent, which one test uses to change what the agent
// does between two runs.
void WidgetBuilderTest::writeAgent(const QString& command, const QByteArray& body)
{
    QFile file(m_bin.path() + "/bin/" + command);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(body);
    file.close();
    file.setPermissions(QFile::Permissions(0x7755));
}

void WidgetBuilderTest::findsAgentsThroughTheLoginShell()
{
    // Holds only while the login shell finds no known agent besides the fakes, so the machine must
    // not offer one on the basic PATH.
    QVERIFY(WidgetBuilder::findAgents().isEmpty());
    writeAgent("opencode", "#!/bin/sh\n");
    writeAgent("claude", "#!/bin/sh\n");
    // This command is executable and on the PATH as well, but it is not a known agent and must not
    // be listed.
    writeAgent("cursor", "#!/bin/sh\n");
    const QList<Agent> found = WidgetBuilder::findAgents();
    // The result has a fixed order and doesn't follow the order in which the files were made:
    // opencode was written first and still comes second.
    QCOMPARE(found, QList<Agent>({claude, Agent{AgentKind::opencode, "opencode"}}));

    // Without a usable $SHELL the plain login shell answers.
    qputenv("SHELL", "relative/shell");
    // A relative path is not accepted as a shell, and both agents are still found through the
    // fallback.
    QCOMPARE(WidgetBuilder::loginShell(), QStringLiteral("/bin/sh"));
    QCOMPARE(WidgetBuilder::findAgents().size(), 2);
    // Put back because initTestCase sets it once for all tests.
    qputenv("SHELL", "/bin/sh");
}

void WidgetBuilderTest::refreshPicksTheSavedAgent()
{
    writeAgent("claude", "#!/bin/sh\n");
    writeAgent("codex", "#!/bin/sh\n");
    WidgetBuilder builder{Defaults::shared()};
    // Saved before the refresh, because refreshAgents makes its choice from this setting. Without
    // it the first agent in the list would be taken.
    Defaults::shared().setValue("studioAgent", "codex");
    builder.refreshAgents();
    // The refresh works in the background, so the list is polled and the chosen agent is checked
    // only after it has filled.
    QTRY_COMPARE_WITH_TIMEOUT(builder.agents().size(), 2, kRunWait);
    QCOMPARE(builder.agent(), std::optional<Agent>(codex));
    // What the Studio's picker reads: the agents and the chosen one, typed.
    const auto shown = builder.property("agents").value<QList<BuilderAgent>>();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.first().kind, QStringLiteral("claude"));
    QVERIFY(builder.property("hasAgent").toBool());
    QCOMPARE(builder.property("agent").value<BuilderAgent>().name, WidgetBuilder::displayName(AgentKind::codex));

    // A saved agent that is gone: the first installed one.
    QFile::remove(m_bin.path() + "/bin/codex");
    builder.refreshAgents();
    // The drop from two agents to one is the sign that the second refresh has finished. Waiting
    // for a list that isn't empty would succeed at once with the old one.
    QTRY_COMPARE_WITH_TIMEOUT(builder.agents().size(), 1, kRunWait);
    QCOMPARE(builder.agent(), std::optional<Agent>(claude));
}

void WidgetBuilderTest::buildRunsTheAgentAndFindsItsWidget()
{
    writeAgent("claude", fakeClaude);
    WidgetBuilder builder(Defaults::shared(), *m_host);
    builder.setAgent(claude);
    builder.setIsOpen(true);
    const QString request = QStringLiteral("a widget that shows the load average");
    // The blanks and the line end around the request are removed: the first step and the recorded
    // prompt below hold the bare request.
    builder.setPrompt("  " + request + "\n");
    builder.build();

    // These checks run before the event loop gets a turn, so the phase, the emptied prompt field
    // and the first steps must be set by build itself and not by the agent's first output.
    QCOMPARE(builder.phase().kind, WidgetBuilder::Phase::Kind::running);
    QCOMPARE(builder.prompt(), QString());
    QVERIFY(builder.started().has_value());
    QCOMPARE(Defaults::shared().get(Settings::studioAgent), QStringLiteral("claude"));
    QCOMPARE(texts(builder).mid(0, 2), QStringList({request, "Starting Claude Code…"}));

    QTRY_COMPARE_WITH_TIMEOUT(builder.phase().kind, WidgetBuilder::Phase::Kind::finished, kRunWait);
    // The agent exited 1, but its marker names a widget that exists.
    QCOMPARE(builder.result(), std::optional<QString>("load-average"));
    // The agent wrote "**Shows** the load average." and a marker line. The stars and the marker
    // line are removed for the summary.
    QCOMPARE(builder.summary(), std::optional<QString>("Shows the load average."));
    QCOMPARE(builder.sessionId(), std::optional<QString>("sess-123"));
    // The user's request is the first step, followed by one step for each tool call, worded by
    // describe. The agent's closing text becomes the summary and adds no step.
    QCOMPARE(texts(builder), QStringList({request, "Starting Claude Code…", "Reading the Halvane widget guide", "Creating the widget", "Checking the widget"}));
    // The last step has no successor that could mark it done, so the end of the run has to do it.
    for (const auto& step : builder.steps())
        QVERIFY(step.done);
    QCOMPARE(m_host->flashes, QList<QStringList>({{"checkmark.circle.fill", "Widget", "Ready", "3"}}));
    QVERIFY(builder.unseen()); // the notch was closed
    QVERIFY(!builder.hasProcess());

    // The store rescanned and ran the new widget: its tab is live.
    CustomWidget* widget = m_store->widget("load-average");
    QVERIFY(widget);
    // Empty is the content a widget has before its first run, so any other kind means that the
    // script has delivered something.
    QTRY_VERIFY_WITH_TIMEOUT(widget->content().kind != WidgetContent::Kind::empty, kRunWait);
    QCOMPARE(builder.missingSecrets(), QStringList());

    // An unseen result stays on screen when the Studio opens again; a seen one is cleared.
    builder.setIsOpen(false);
    builder.openNew();
    QVERIFY(!builder.unseen());
    QCOMPARE(builder.result(), std::optional<QString>("load-average"));
    builder.openNew();
    QCOMPARE(builder.phase().kind, WidgetBuilder::Phase::Kind::composing);
    QVERIFY(!builder.result());
    QVERIFY(builder.steps().isEmpty());

    const QString args = readText(record(".args"));
    // The shell can report its folder with links resolved, so the expected path is resolved too
    // before the two are compared.
    QVERIFY2(args.contains("pwd=" + QDir(Paths::widgets()).canonicalPath() + "\n"), qPrintable(args));
    QVERIFY(args.contains("studio=1\n"));
    QVERIFY(args.contains("arg=-p\n"));
    QVERIFY(args.contains("arg=stream-json\n"));
    // The fake records the prompt without adding a line end, so this compares the complete text
    // the agent received.
    QCOMPARE(readText(record(".prompt")), WidgetBuilder::newPrompt(request));
}

void WidgetBuilderTest::userTextNeverReachesAShell()
{
    writeAgent("claude", fakeClaude);
    const QString canary = m_bin.path() + "/canary";
    WidgetBuilder builder(Defaults::shared(), *m_host);
    builder.setAgent(claude);
    // The text closes a double quote and then tries a semicolon, a command substitution and
    // backticks. Each of them would create the canary file if a shell evaluated the request. arg
    // puts the path in for all three markers.
    const QString request = QStringLiteral("x\"; touch %1; echo \"$(touch %1)`touch %1`'").arg(canary);
    builder.setPrompt(request);
    builder.build();
    QTRY_VERIFY_WITH_TIMEOUT(builder.phase().kind != WidgetBuilder::Phase::Kind::running, kRunWait);
    QVERIFY(!QFile::exists(canary));
    // A missing canary alone would also fit a run in which the agent never started. The recorded
    // prompt shows that it did start and got the text unchanged.
    QCOMPARE(readText(record(".prompt")), WidgetBuilder::newPrompt(request));
}

void WidgetBuilderTest::failures_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("message");
    // This mode writes only to the error output and exits with 3, so the message has nothing but
    // the exit status to report.
    QTest::newRow("exit status") << QByteArray("fail") << "The agent stopped (exit 3).";
    // The fake has no branch for "quiet": it prints its opening events and exits with 0. A clean
    // exit without a widget is still a failure.
    QTest::newRow("quiet") << QByteArray("quiet") << "The agent finished without creating a widget.";
    // The agent's own last words take the place of the general message, with the stars and the
    // marker line removed.
    QTest::newRow("its last message; a '.' marker names nothing") << QByteArray("said") << "I could not reach the API.";
}

void WidgetBuilderTest::failures()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, message);
    qputenv("FAKE_AGENT_MODE", mode);
    writeAgent("claude", fakeClaude);
    WidgetBuilder builder(Defaults::shared(), *m_host);
    builder.setAgent(claude);
    builder.setPrompt("a clock");
    builder.build();
    QTRY_VERIFY_WITH_TIMEOUT(builder.phase().kind != WidgetBuilder::Phase::Kind::running, kRunWait);
    // Comparing whole phases covers the kind and the message in one step.
    QCOMPARE(builder.phase(), WidgetBuilder::Phase::failed(message));
    QVERIFY(m_host->flashes.isEmpty());
    QVERIFY(!builder.result());
    // The error output of the agent goes into the same log as its event lines.
    if (mode == "fail")
        QVERIFY(builder.log().contains("something broke"));
}

void WidgetBuilderTest::agentMissing()
{
    WidgetBuilder builder(Defaults::shared(), *m_host);
    QVERIFY(WidgetBuilder::findAgents().isEmpty());
    QVERIFY(!builder.agent());
    builder.setPrompt("a clock");
    builder.build(); // refused without an agent
    QCOMPARE(builder.phase().kind, WidgetBuilder::Phase::Kind::composing);
    // The refused build leaves the typed text in place, so the user can choose an agent and try
    // again. A build that starts clears it.
    QCOMPARE(builder.prompt(), QStringLiteral("a clock"));

    // Chosen but gone from the PATH since: the login shell can't find it.
    builder.setAgent(claude);
    builder.build();
    // The shell itself starts without trouble and returns 127, its status for a command that can't
    // be found. The failure therefore arrives like any other exit of an agent.
    QTRY_COMPARE_WITH_TIMEOUT(builder.phase(), WidgetBuilder::Phase::failed("The agent stopped (exit 127)."), kRunWait);
}

void WidgetBuilderTest::cancelStopsTheWholeGroupAndIgnoresTheLateEnd()
{
    qputenv("FAKE_AGENT_MODE", "hang");
    writeAgent("claude", fakeClaude);
    WidgetBuilder builder(Defaults::shared(), *m_host);
    builder.setAgent(claude);
    builder.setPrompt("a clock");
    builder.build();
    // The fake writes both ids only after it has started its child. A cancel before that could
    // leave no child whose end can be checked.
    QTRY_COMPARE_WITH_TIMEOUT(pids(record(".pids")).size(), 2, kRunWait);
    // The first id is the agent's shell and the second its sleeping child.
    const QList<qint64> group = pids(record(".pids"));
    QTRY_COMPARE_WITH_TIMEOUT(builder.sessionId(), std::optional<QString>("sess-hang"), kRunWait);

    builder.cancel();
    // cancel sets the phase at once and doesn't wait for the processes to end, so no polling is
    // needed here.
    QCOMPARE(builder.phase(), WidgetBuilder::Phase::failed("Stopped."));
    QVERIFY(!builder.hasProcess());
    // The agent and the child it started are both gone.
    QTRY_VERIFY_WITH_TIMEOUT(!alive(group[1]), 5000);

    // A new run starts at once; the old run's end must not finish it.
    qputenv("FAKE_AGENT_MODE", "quiet");
    builder.setPrompt("a clock, again");
    builder.build();
    QCOMPARE(builder.phase().kind, WidgetBuilder::Phase::Kind::running);
    QTRY_VERIFY_WITH_TIMEOUT(builder.phase().kind != WidgetBuilder::Phase::Kind::running, kRunWait);
    // This message belongs to the new run. "Stopped." or an exit status here would mean that the
    // end of the old run had been taken for the end of this one.
    QCOMPARE(builder.phase(), WidgetBuilder::Phase::failed("The agent finished without creating a widget."));
}

void WidgetBuilderTest::agentKilledMidRun()
{
    qputenv("FAKE_AGENT_MODE", "hang");
    writeAgent("claude", fakeClaude);
    WidgetBuilder builder(Defaults::shared(), *m_host);
    builder.setAgent(claude);
    builder.setPrompt("a clock");
    builder.build();
    QTRY_COMPARE_WITH_TIMEOUT(pids(record(".pids")).size(), 2, kRunWait);
    ::kill(pid_t(pids(record(".pids"))[0]), SIGKILL);
    // Only the agent was killed. Its sleeping child can go on holding the output open for 300
    // seconds, so reaching this phase within ten shows that the run ends with the agent and not
    // with its output.
    QTRY_COMPARE_WITH_TIMEOUT(builder.phase(), WidgetBuilder::Phase::failed("The agent stopped (exit 9)."), 10000);
    QVERIFY(builder.unseen());
}

void WidgetBuilderTest::followUpContinuesTheConversation()
{
    writeAgent("claude", fakeClaude);
    WidgetBuilder builder(Defaults::shared(), *m_host);
    builder.setAgent(claude);
    builder.setPrompt("load average");
    builder.build();
    QTRY_COMPARE_WITH_TIMEOUT(builder.phase().kind, WidgetBuilder::Phase::Kind::finished, kRunWait);
    // Counted before the follow-up, so the later check can show that steps were added to the old
    // ones.
    const int before = builder.steps().size();

    qputenv("FAKE_AGENT_MODE", "edit");
    builder.setPrompt("make it a chart");
    builder.build();
    QTRY_COMPARE_WITH_TIMEOUT(builder.phase().kind, WidgetBuilder::Phase::Kind::finished, kRunWait);
    QCOMPARE(builder.steps().first().text, QStringLiteral("load average")); // the timeline was kept
    QVERIFY(builder.steps().size() > before);
    // After a finished run the next prompt refines the widget that run made, so it is worded for
    // that widget and not as a request for a new one.
    QCOMPARE(readText(record(".prompt")), WidgetBuilder::refinePrompt("make it a chart", QStringLiteral("load-average")));
    const QString args = readText(record(".args"));
    // The session id read from the first run comes right after the resume option, as an argument
    // of its own.
    QVERIFY2(args.contains("arg=--resume\narg=sess-123\n"), qPrintable(args));
    // A follow-up starts inside the widget's folder, while a new widget starts in the folder
    // above. The fake relies on this when it appends to run.sh without a path.
    QVERIFY(args.contains("pwd=" + QDir(Paths::widgets() + "/load-average").canonicalPath() + "\n"));
    // The agent reported a new id in its answer, and the next follow-up has to use that one.
    QCOMPARE(builder.sessionId(), std::optional<QString>("sess-456"));
    // This mode prints no marker, so the name comes from the widget that the run was about.
    QCOMPARE(builder.result(), std::optional<QString>("load-average"));
}

void WidgetBuilderTest::markerFallsBackToTargetThenChangedFolder()
{
    qputenv("FAKE_AGENT_MODE", "quiet");
    writeAgent("claude", fakeClaude);
    writeWidget("mine");
    WidgetBuilder builder(Defaults::shared(), *m_host);
    builder.setAgent(claude);
    builder.openEditNamed("mine");
    builder.setPrompt("bigger");
    builder.build();
    QTRY_VERIFY_WITH_TIMEOUT(builder.phase().kind != WidgetBuilder::Phase::Kind::running, kRunWait);
    // Nothing changed and no marker: the widget being edited is the result.
    QCOMPARE(builder.result(), std::optional<QString>("mine"));
    // A widget opened by name gets the edit wording, unlike the refine wording after a run in the
    // same conversation.
    QCOMPARE(readText(record(".prompt")), WidgetBuilder::editPrompt("bigger", "mine"));

    // A new widget whose agent only changed a folder: the changed folder is found.
    writeWidget("old");
    // Both files of this widget are dated back, so "made" is the only folder that changed during
    // the run. With fresh times "old" would be a candidate too.
    setOld(Paths::widgets() + "/old/run.sh");
    setOld(Paths::widgets() + "/old/widget.json");
    // The marker names a widget that doesn't exist, so it can't be the result and the search goes
    // on to the changed folders.
    writeAgent("claude", "#!/bin/sh\nmkdir -p made\necho '{}' > made/widget.json\necho 'WIDGET: gone'\n");
    builder.reset();
    // With a target still set, that widget would be the answer, as in the first half of this test,
    // and the changed folder would never be looked for.
    builder.setTarget(std::nullopt);
    builder.setPrompt("new one");
    builder.build();
    QTRY_VERIFY_WITH_TIMEOUT(builder.phase().kind != WidgetBuilder::Phase::Kind::running, kRunWait);
    QCOMPARE(builder.result(), std::optional<QString>("made"));
}

void WidgetBuilderTest::marker_data()
{
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("name");
    QTest::newRow("none") << QStringList{"hello"} << QString();
    // The last marker in the log counts. It may stand in the middle of a line, and the blank after
    // the colon is optional.
    QTest::newRow("newest wins") << QStringList{"WIDGET: a", "text", "done WIDGET:b"} << "b";
    // Letters, digits, dash, underscore and dot are taken and the slash ends the name, so the rest
    // of the path can't lead out of the widgets folder.
    QTest::newRow("stops at other characters") << QStringList{"WIDGET:  my-w_1.x/../y"} << "my-w_1.x";
    // Log lines are raw JSON, in which the line break is still a backslash and an "n". The marker
    // is found after it, and the closing quote ends the name.
    QTest::newRow("inside JSON") << QStringList{R"({"result":"ok\nWIDGET: clock"})"} << "clock";
    // A refused marker ends the search: the older valid "a" is not used in its place.
    QTest::newRow("dot refused") << QStringList{"WIDGET: a", "WIDGET: ."} << QString();
    QTest::newRow("dot-dot refused") << QStringList{"WIDGET: .."} << QString();
}

void WidgetBuilderTest::marker()
{
    QFETCH(QStringList, log);
    QFETCH(QString, name);
    // No marker and an empty name look the same in this comparison, so the table writes both as an
    // empty string.
    QCOMPARE(WidgetBuilder::marker(log).value_or(QString()), name);
}

void WidgetBuilderTest::streamIsReadByLines()
{
    WidgetBuilder builder{Defaults::shared()};
    builder.consume("{\"type\":\"system\",\"sess");
    // Half a line is held back until its line feed arrives, because output can be cut at any byte.
    QVERIFY(builder.log().isEmpty());
    builder.consume("ion_id\":\"abc\"}\nfirst plain line\n\xff\xfe broken\n   \n\tok!\nlast");
    // Of the six pieces three are logged: the line with broken UTF-8 and the blank line are
    // dropped, and "last" still waits for its end. The tab before "ok!" is trimmed.
    QCOMPARE(builder.log(), QStringList({R"({"type":"system","session_id":"abc"})", "first plain line", "ok!"}));
    QCOMPARE(builder.sessionId(), std::optional<QString>("abc"));
    QCOMPARE(texts(builder), QStringList({"first plain line"})); // "ok!" is too short for a step
    builder.consume(" line\n");
    // The held "last" and the new " line" are joined with their blank intact, so a cut between two
    // reads leaves no trace.
    QCOMPARE(builder.log().last(), QStringLiteral("last line"));

    // An id that could smuggle words into a command line is never kept.
    builder.consume("{\"session_id\":\"x; rm -rf ~\"}\n");
    // The id has a semicolon and blanks, so it is refused and the earlier one stays in use.
    QCOMPARE(builder.sessionId(), std::optional<QString>("abc"));

    QByteArray many;
    for (int i = 0; i < 450; ++i)
        many += "{\"n\":" + QByteArray::number(i) + "}\n";
    builder.consume(many);
    // All 450 lines are read and the oldest are dropped to keep the limit, so the newest one,
    // number 449, is still the last.
    QCOMPARE(builder.log().size(), WidgetBuilder::LogLimit);
    QCOMPARE(builder.log().last(), QStringLiteral("{\"n\":449}"));

    builder.handle(QString(200, 'x'));
    // A plain line becomes a step, and its text is cut from 200 to 140 characters.
    QCOMPARE(builder.steps().last().text.size(), 140);
}

void WidgetBuilderTest::claudeAndPlainEvents()
{
    WidgetBuilder builder{Defaults::shared()};
    builder.handle(R"({"type":"assistant","message":{"content":[{"type":"text","text":"**Done**\nWIDGET: x\nok"},{"type":"tool_use","name":"Write","input":{"file_path":"/a/b/run.sh"}}]}})");
    // Only the text of the marker line is removed and its line break stays, which leaves an empty
    // line between "Done" and "ok".
    QCOMPARE(builder.summary(), std::optional<QString>("Done\n\nok"));
    // The step shows just the file's name without its folders. The text part of the same message
    // goes to the summary and makes no step.
    QCOMPARE(texts(builder), QStringList({"Writing run.sh"}));
    builder.handle(R"({"type":"result","result":"Final words."})");
    // The final result replaces the text collected so far and is not appended to it.
    QCOMPARE(builder.summary(), std::optional<QString>("Final words."));
    builder.handle(R"({"type":"result","result":"WIDGET: x"})");
    QCOMPARE(builder.summary(), std::optional<QString>(QString())); // cleaned to nothing, still set
    // Content with a non-object element is not an assistant event we read.
    builder.handle(R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Read"},3]}})");
    // A single element that isn't an object makes the whole event unreadable, so the valid Read
    // call beside it adds no step either.
    QCOMPARE(texts(builder), QStringList({"Writing run.sh"}));
    builder.handle("[1,2,3]");
    // An array is valid JSON but no event, so it is shown like a plain line of output.
    QCOMPARE(texts(builder).last(), QStringLiteral("[1,2,3]"));
}

void WidgetBuilderTest::codexEvents()
{
    WidgetBuilder builder{Defaults::shared()};
    builder.handle(R"({"type":"thread.started","thread_id":"t-1"})");
    // This agent calls its session a thread. The id goes into the same place and is used for
    // follow-ups in the same way.
    QCOMPARE(builder.sessionId(), std::optional<QString>("t-1"));
    // The command is wrapped in a call of bash, so the known command has to be found inside the
    // text and not only at its start.
    builder.handle(R"({"type":"item.started","item":{"type":"command_execution","command":"bash -lc 'brask validate clock'"}})");
    builder.handle(R"({"type":"item.completed","item":{"type":"file_change","changes":[{"path":"/w/clock/run.sh"},{"path":"/w/clock/widget.json"}]}})");
    // Without a list of changes the step is still added, with nothing after the word "Edited".
    builder.handle(R"({"type":"item.completed","item":{"type":"file_change"}})");
    // 130 letters are given and the expected step has 120, so this text is cut shorter than the
    // 140 characters of a plain line.
    builder.handle(R"({"type":"item.completed","item":{"type":"reasoning","text":")" + QString(130, 'r') + R"("}})");
    // The first line with any text is taken, its two leading blanks are kept, and it is cut to 60
    // characters. That is why the expected step has three blanks after "Running" and ends in
    // "goin".
    builder.handle(R"({"type":"item.started","item":{"type":"command_execution","command":"\n\n  ls -la /very/long/path/that/keeps/going/and/going/and/going/on/and/on\nsecond"}})");
    builder.handle(R"({"type":"item.completed","item":{"type":"agent_message","text":"All set.\nWIDGET: clock"}})");
    QCOMPARE(texts(builder), QStringList({"Checking the widget", "Edited run.sh, widget.json", "Edited ", QString(120, 'r'), "Running   ls -la /very/long/path/that/keeps/going/and/going/and/goin"}));
    QCOMPARE(builder.steps().first().icon, QStringLiteral("checkmark.seal"));
    // The closing message becomes the summary without its marker line and is not among the steps
    // compared above.
    QCOMPARE(builder.summary(), std::optional<QString>("All set."));
}

void WidgetBuilderTest::stepsMergeRepeatsAndAreCapped()
{
    WidgetBuilder builder{Defaults::shared()};
    builder.addStep({"a", "one"});
    builder.addStep({"b", "two"});
    builder.addStep({"b", "two"});
    // The repeated step is merged into the one before it, so an agent that does the same thing
    // many times doesn't fill the list.
    QCOMPARE(texts(builder), QStringList({"one", "two"}));
    QVERIFY(builder.steps()[0].done);
    QVERIFY(builder.steps()[1].done); // marked done even though no new step came
    for (int i = 0; i < 70; ++i)
        builder.addStep({"c", QString::number(i)});
    // 72 steps were added in all and the oldest have left, so "69" is the newest.
    QCOMPARE(builder.steps().size(), WidgetBuilder::StepLimit);
    QCOMPARE(builder.steps().last().text, QStringLiteral("69"));
    // Adding a step marks the one before it as done. The newest stays open until another step or
    // the end of the run closes it.
    QVERIFY(!builder.steps().last().done);
}

// The Studio's list animates a new step in: the view's model gets one row more, the step before
// it changes in place, and the oldest leave from the top, never a reset of the whole list.
void WidgetBuilderTest::timelineReachesTheViewRowByRow()
{
    WidgetBuilder builder{Defaults::shared()};
    auto* rows = builder.property("steps").value<QAbstractItemModel*>();
    QVERIFY(rows);
    // The role is looked up by its name, as a view does, so the test doesn't depend on its number.
    const int role = rows->roleNames().key("step");
    // Added before the spies exist, so the signals counted below belong to the second step alone.
    builder.addStep({"a", "one"});
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    builder.addStep({"b", "two"});
    QCOMPARE(inserted.size(), 1);
    // The arguments of the signal are the parent, the first row and the last row. Row 1 means that
    // the new step was appended below the existing one.
    QCOMPARE(inserted[0][1].toInt(), 1);
    // This one change is the done mark of the first step, which is updated in its row and not
    // removed and inserted again.
    QCOMPARE(changed.size(), 1);
    const auto first = rows->data(rows->index(0, 0), role).value<BuilderStep>();
    QCOMPARE(first.text, QStringLiteral("one"));
    QVERIFY(first.done);
    QVERIFY(!rows->data(rows->index(1, 0), role).value<BuilderStep>().done);

    // Two steps are in the list already, so a full limit of new ones is exactly two too many.
    // "one" and "two" leave, and "0" becomes the top row.
    for (int i = 0; i < WidgetBuilder::StepLimit; ++i)
        builder.addStep({"c", QString::number(i)});
    QCOMPARE(rows->rowCount(), WidgetBuilder::StepLimit);
    QCOMPARE(rows->data(rows->index(0, 0), role).value<BuilderStep>().text, QStringLiteral("0"));
    // The two old steps leave one at a time, each from row 0, so the view can animate them
    // separately.
    QCOMPARE(removed.size(), 2);
    QCOMPARE(removed[0][1].toInt(), 0);
    QCOMPARE(reset.size(), 0);
}

void WidgetBuilderTest::describe_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("text");
    QTest::newRow("skill") << "Read"
                           << R"({"file_path":"/h/.halvane/skill/SKILL.md"})"
                           << "book"
                           << "Reading the Halvane widget guide";
    QTest::newRow("read") << "Read"
                          << R"({"file_path":"/a/run.sh"})"
                          << "doc.text.magnifyingglass"
                          << "Reading run.sh";
    // Without a path the step still needs a readable text, so a general word takes the place of
    // the file name.
    QTest::newRow("read nothing") << "Read"
                                  << "{}"
                                  << "doc.text.magnifyingglass"
                                  << "Reading a file";
    // MultiEdit is worded like an ordinary edit, and a path without folders is shown as it is.
    QTest::newRow("edit") << "MultiEdit"
                          << R"({"file_path":"x.sh"})"
                          << "pencil"
                          << "Editing x.sh";
    QTest::newRow("grep") << "Grep"
                          << "{}"
                          << "magnifyingglass"
                          << "Looking around the widget folder";
    QTest::newRow("web") << "WebSearch"
                         << "{}"
                         << "globe"
                         << "Checking the web";
    QTest::newRow("todo") << "TodoWrite"
                          << "{}"
                          << "checklist"
                          << "Planning the steps";
    // An unknown tool is shown under its own name, so a new tool of an agent is still visible in
    // the timeline.
    QTest::newRow("other") << "Frobnicate"
                           << "{}"
                           << "sparkles"
                           << "Frobnicate";
    // Blanks in front of the command don't hide it from the match.
    QTest::newRow("preview") << "Bash"
                             << R"({"command":"  brask preview w --png /tmp/x.png"})"
                             << "eye"
                             << "Previewing how it looks";
    QTest::newRow("run") << "Bash"
                         << R"({"command":"brask run w"})"
                         << "play"
                         << "Running the widget";
    QTest::newRow("secret") << "Bash"
                            << R"({"command":"brask secret check K"})"
                            << "key"
                            << "Checking for a saved key";
    QTest::newRow("chmod") << "Bash"
                           << R"({"command":"chmod +x run.sh"})"
                           << "lock.open"
                           << "Making the script runnable";
    QTest::newRow("http") << "Bash"
                          << R"({"command":"wget http://x"})"
                          << "network"
                          << "Trying the data source";
    // The match is exact about capitals: "Brask new" is not the known command, so it falls through
    // to the general wording, which shows the command itself.
    QTest::newRow("case matters") << "Bash"
                                  << R"({"command":"Brask new x"})"
                                  << "terminal"
                                  << "Running Brask new x";
}

void WidgetBuilderTest::describe()
{
    QFETCH(QString, tool);
    QFETCH(QString, input);
    QFETCH(QString, icon);
    QFETCH(QString, text);
    // The input is parsed to an object first, because describe gets the tool's arguments and not
    // their text.
    const auto [gotIcon, gotText] = WidgetBuilder::describe(tool, QJsonDocument::fromJson(input.toUtf8()).object());
    QCOMPARE(gotIcon, icon);
    QCOMPARE(gotText, text);
}

void WidgetBuilderTest::openRules()
{
    WidgetBuilder builder(Defaults::shared(), *m_host);
    // A result the user hasn't seen survives openNew and openGallery.
    builder.setPrompt("typed");
    // No run is started in this test, so the builder is still composing throughout and the open
    // calls are free to reset it.
    builder.addStep({"a", "step"});
    builder.openEditNamed("w");
    QCOMPARE(builder.target(), std::optional<QString>("w"));
    QVERIFY(!builder.showGallery());
    QCOMPARE(builder.prompt(), QString()); // openEdit always resets outside a run
    builder.setPrompt("typed");
    builder.openGallery();
    QVERIFY(builder.showGallery());
    QCOMPARE(builder.prompt(), QString());
    // The gallery also drops the target set by openEditNamed, so the builder no longer points at
    // "w".
    QVERIFY(!builder.target());
    builder.setPrompt("typed");
    builder.openNew(); // composing: reset
    QCOMPARE(builder.prompt(), QString());
    // The open calls also open the builder, without a separate setIsOpen.
    QVERIFY(builder.isOpen());
}

void WidgetBuilderTest::handOffFile()
{
    const QString script = WidgetBuilder::handOffScript("/h/it's here", "claude --resume abc");
    // A single quote can't stand inside single quotes. The text is closed, an escaped quote is
    // added and the quotes are opened again, so "it's here" becomes 'it'\''s here' and cd gets the
    // folder as one word.
    QCOMPARE(script, QStringLiteral("#!/bin/zsh -il\nexport PATH=\"$HOME/.halvane/bin:$PATH\"\ncd '/h/it'\\''s here'\nclear\n"
                                    "claude --resume abc\n"));

    writeAgent("claude", fakeClaude);
    WidgetBuilder builder(Defaults::shared(), *m_host);
    QStringList opened;
    // Takes the place of the real terminal and notes the file. Returning true reports that it was
    // opened.
    builder.setTerminalOpener([&opened](const QString& file) {
        opened << file;
        return true;
    });
    builder.openInTerminal(); // no agent: nothing
    QVERIFY(opened.isEmpty());

    builder.setAgent(codex);
    builder.openEditNamed("clock");
    // An event line is enough to set the session id that the hand-off needs, so no agent has to
    // run.
    builder.consume("{\"thread_id\":\"th-9\"}\n");
    builder.openInTerminal();
    QCOMPARE(opened.size(), 1);
    QVERIFY(m_host->collapsed);
    QVERIFY(QFileInfo(opened[0]).fileName().startsWith("studio-"));
    QVERIFY(opened[0].endsWith(".command"));
    // The terminal runs this file as a program, so it must have its execute bits. The mask leaves
    // only the permission bits for the comparison.
    QCOMPARE(QFile(opened[0]).permissions() & 0x7777, QFile::Permissions(0x7755));
    // The command line follows the chosen agent: this one resumes with a word and an id, not with
    // the option seen in the follow-up test. The folder is that of the widget being edited.
    QCOMPARE(readText(opened[0]), WidgetBuilder::handOffScript(Paths::widgets() + "/clock", "codex resume th-9"));
}

void WidgetBuilderTest::galleryAdd()
{
    // These are references and not copies, so they show what the host records later in the test.
    const QStringList& unhidden = m_host->unhidden;
    const QStringList& selected = m_host->selected;
    WidgetBuilder builder(Defaults::shared(), *m_host);
    builder.setIsOpen(true);

    // The widgets folder can't be made: the error comes back and nothing else happens.
    QDir().mkpath(Paths::root());
    // A plain file with the folder's name makes it impossible to create the folder. The folder
    // above must exist first, or this file couldn't be written either.
    QFile blocker(Paths::widgets());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(builder.addFromGallery("countdown", {}).startsWith("Couldn't create the folder"));
    QVERIFY(builder.isOpen());
    QVERIFY(m_host->flashes.isEmpty() && unhidden.isEmpty());
    // The blocking file has to go before the second attempt, which needs to create the folder at
    // this path.
    QFile::remove(Paths::widgets());

    // An empty string means success, since a failure returns its message.
    QCOMPARE(builder.addFromGallery("countdown", {{"EVENT", "Launch"}, {"DATE", "2027-03-01"}}), QString());
    QVERIFY(!builder.isOpen());
    // The key of a tab is the widget's name with "custom:" in front, and the same key is used to
    // select it below.
    QCOMPARE(unhidden, QStringList({"custom:countdown"}));
    QVERIFY(selected.isEmpty()); // a moment later, once the notch shows the tab bar again
    QTRY_COMPARE_WITH_TIMEOUT(selected, QStringList({"custom:countdown"}), kRunWait);
    QCOMPARE(m_host->flashes, QList<QStringList>({{"hourglass", "Countdown", "Added", "2"}}));
    CustomWidget* widget = m_store->widget("countdown");
    QVERIFY(widget);
    // The title comes from the value typed for EVENT, while the message above uses the gallery's
    // own name for the widget.
    QCOMPARE(widget->title(), QStringLiteral("Launch"));
    QTRY_COMPARE_WITH_TIMEOUT(widget->content().kind, WidgetContent::Kind::stat, 10000);
}

void WidgetBuilderTest::missingSecretsAreCachedAndRefreshedAfterASave()
{
    if (qgetenv("HALVANE_KEYRING_READY") != "1")
        HALVANE_CANT_RUN("No Secret Service: run the tests through scripts/with-keyring.");
    qputenv("FAKE_AGENT_MODE", "secret");
    writeAgent("claude", fakeClaude);
    // The keyring outlives a single test, so values from an earlier run would make these secrets
    // look as if they were set.
    WidgetSecrets::remove("HV_TEST_HOST");
    WidgetSecrets::remove("HV_TEST_TOKEN");
    WidgetSecrets::remove("HV_TEST_USER");
    WidgetBuilder builder(Defaults::shared(), *m_host);
    builder.setAgent(claude);
    builder.setPrompt("needs a key");
    builder.build();
    QTRY_COMPARE_WITH_TIMEOUT(builder.phase().kind, WidgetBuilder::Phase::Kind::finished, kRunWait);
    // The list is filled in the background after the run has finished, so it needs a wait of its
    // own. It keeps the order in which the widget declares its secrets.
    QTRY_COMPARE_WITH_TIMEOUT(builder.missingSecrets(), QStringList({"HV_TEST_TOKEN", "HV_TEST_USER"}), kRunWait);

    // Only the typed value is stored (trimmed); the list is computed again afterwards.
    QSignalSpy saved(&builder, &WidgetBuilder::secretsSaved);
    // Two names are asked for and only one has a value. The other is left alone and stays in the
    // list of missing ones.
    builder.saveSecrets({"HV_TEST_TOKEN", "HV_TEST_USER"}, {{"HV_TEST_TOKEN", "  s3cret \n"}});
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, kRunWait);
    QCOMPARE(saved.first().first().toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(builder.missingSecrets(), QStringList({"HV_TEST_USER"}), kRunWait);
    // The value is read back through the runner's lookup, the way a script would get it, and has
    // lost the blanks and the line end around it.
    QCOMPARE(CommandRunner::secret("HV_TEST_TOKEN"), std::optional<QString>("s3cret"));

    // A follow-up run that declares another secret ends on the same widget: asked again.
    qputenv("FAKE_AGENT_MODE", "more-secrets");
    builder.setPrompt("also the host");
    builder.build();
    QTRY_COMPARE_WITH_TIMEOUT(builder.phase().kind, WidgetBuilder::Phase::Kind::finished, kRunWait);
    // This mode prints no marker and writes into its current folder, so the result stays the
    // widget that the follow-up started in.
    QCOMPARE(builder.result(), std::optional<QString>("keyed"));
    // The new secret is added and the saved token doesn't come back, so the list was computed
    // afresh from the changed widget and the keyring.
    QTRY_COMPARE_WITH_TIMEOUT(builder.missingSecrets(), QStringList({"HV_TEST_USER", "HV_TEST_HOST"}), kRunWait);
    // Of the three names only this one was given a value, so removing it leaves nothing of this
    // test in the keyring.
    WidgetSecrets::remove("HV_TEST_TOKEN");
}

HALVANE_TEST_MAIN(WidgetBuilderTest)
#include "tst_widgetbuilder.moc"
