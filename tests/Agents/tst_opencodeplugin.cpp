// The OpenCode plug-in loaded by Node as OpenCode loads it, and its installer.
#include "Agents/AgentStore.h"
#include "Agents/Hooks/OpenCodePlugin.h"
#include "HookFixture.h"
#include "SpoolFixture.h"
#include "TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace HookFixture;

namespace {

// Imports the plug-in, creates it for the project "/w/proj" and hands it the events of `steps`
// (a JSON list of {"at": milliseconds, "event": …}) with the clock at each step's time.
// Prints "ok" when no call threw.
constexpr char driver[] = R"JS(
import { pathToFileURL } from "node:url";
const [modulePath, stepsJson] = process.argv.slice(2);
const { HalvanePlugin } = await import(pathToFileURL(modulePath).href);
let now = 0;
Date.now = () => now;
const hooks = await HalvanePlugin({ directory: "/w/proj" });
for (const step of JSON.parse(stepsJson)) {
  now = step.at;
  await hooks.event(step.event === "undefined" ? undefined : { event: step.event });
}
const throwing = { type: "session.status", get properties() { throw new Error("boom"); } };
await hooks.event({ event: throwing });
console.log("ok");
)JS";

// ok starts as false, so a run that ends early counts as failed without further steps.
struct NodeRun {
    bool ok = false;
    QByteArray err;
};

// Writes the driver script once, then starts a new Node process for each call. Module state in the
// plug-in, such as its counter, therefore begins anew with every run.
NodeRun runNode(const QString& module, const QJsonArray& steps, const QProcessEnvironment& env = environment())
{
    // Static, so the folder and the script in it are shared by all calls and removed when the
    // program ends.
    static QTemporaryDir scripts;
    const QString script = scripts.path() + "/driver.mjs";
    if (!QFile::exists(script)) {
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write(driver);
    }
    QProcess node;
    node.setProcessEnvironment(env);
    // The driver skips the first two entries of process.argv, so the module path and the steps
    // arrive as its two arguments. The steps travel as one compact JSON string, without a shell
    // that would need quoting.
    node.start("node", {script, module, QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact))});
    NodeRun result;
    // On a timeout, or when Node can't be started, ok stays false and err stays empty, so the
    // failure message of the caller has no text.
    if (!node.waitForFinished(30000))
        return result;
    // The output must be exactly the driver's last line. Anything else printed to standard output
    // fails the run too, even with exit code 0.
    result.ok = node.exitCode() == 0 && node.readAllStandardOutput() == "ok\n";
    result.err = node.readAllStandardError();
    return result;
}

// Takes a JSON object, so a step that stands for a missing event has to be written out by hand, as
// neverThrowsIntoOpenCode does.
QJsonObject step(qint64 at, const QJsonObject& event) { return {{"at", at}, {"event", event}}; }

QJsonObject ocEvent(const QString& type, const QJsonObject& properties) { return {{"type", type}, {"properties", properties}}; }

QJsonObject runningTool(const QString& session, const QString& tool)
{
    // A tool reaches the plug-in as an updated message part. In the spool the tests expect it
    // under another type, tool.running, with the tool's name.
    return ocEvent("message.part.updated",
                   {{"part", QJsonObject{{"type", "tool"}, {"sessionID", session}, {"tool", tool}, {"state", QJsonObject{{"status", "running"}, {"input", "secret"}}}}}});
}

// A session whose `task` tool starts a sub-agent, which starts one of its own, as OpenCode reports
// them: only session.created/updated name the parent.
QJsonArray subAgentSteps()
{
    // Without a parent the key is left out altogether instead of being null, so a top-level
    // session differs from a sub-agent's by the missing parentID.
    auto info = [](const char* id, const char* title, const char* parent = nullptr) {
        QJsonObject object{{"id", id}, {"title", title}, {"directory", "/w/proj"}, {"projectID", "p1"}};
        if (parent)
            object.insert("parentID", parent);
        return QJsonObject{{"info", object}};
    };
    auto status = [](const char* session, const char* type) {
        return QJsonObject{{"sessionID", session}, {"status", QJsonObject{{"type", type}}}};
    };
    // The offsets keep the tool reports more than a second apart: task at 1100, bash at 2300, edit
    // at 10600. When bash is missing from the spool, that is because it belongs to a sub-agent,
    // not because of the limit of one report per second.
    const qint64 t = 1700000000000;
    return {
        step(t, ocEvent("session.created", info("ses_p", "New session - 2024-03-01T12:00:00.000Z"))),
        step(t + 10, ocEvent("session.status", status("ses_p", "busy"))),
        step(t + 20, ocEvent("session.updated", info("ses_p", "Refactor the parser"))),
        step(t + 1100, runningTool("ses_p", "task")),
        step(t + 1200, ocEvent("session.created", info("ses_c", "Explore the tests (@explore subagent)", "ses_p"))),
        step(t + 1210, ocEvent("session.status", status("ses_c", "busy"))),
        step(t + 2300, runningTool("ses_c", "bash")),
        step(t + 2400, ocEvent("session.created", info("ses_g", "Look deeper (@general subagent)", "ses_c"))),
        step(t + 2410, ocEvent("session.status", status("ses_g", "busy"))),
        step(t + 2500, ocEvent("permission.asked", {{"id", "per_1"}, {"sessionID", "ses_c"}, {"permission", "bash"}, {"patterns", QJsonArray{"rm -rf build"}}, {"always", QJsonArray{"rm *"}}, {"tool", QJsonObject{{"messageID", "msg_1"}, {"callID", "call_1"}}}})),
        // the approval shows here
        step(t + 9000, ocEvent("permission.replied", {{"sessionID", "ses_c"}, {"requestID", "per_1"}, {"reply", "once"}})),
        step(t + 9100, ocEvent("question.asked", {{"id", "que_1"}, {"sessionID", "ses_g"}, {"questions", QJsonArray{QJsonObject{{"question", "Which suite?"}}}}})),
        step(t + 9200, ocEvent("question.replied", {{"sessionID", "ses_g"}, {"requestID", "que_1"}})),
        step(t + 9300, ocEvent("session.status", status("ses_g", "idle"))),
        step(t + 9310, ocEvent("session.idle", {{"sessionID", "ses_g"}})),
        step(t + 9400, ocEvent("session.status", status("ses_c", "idle"))),
        step(t + 9410, ocEvent("session.idle", {{"sessionID", "ses_c"}})),
        step(t + 9500, ocEvent("session.updated", info("ses_c", "Explore the tests (@explore subagent)", "ses_p"))),
        step(t + 10600, runningTool("ses_p", "edit")),
        step(t + 11000, ocEvent("session.status", status("ses_p", "idle"))),
        step(t + 11010, ocEvent("session.idle", {{"sessionID", "ses_p"}})),
    };
}

// The spool's events in name order, each as {"name", "event"}.
QList<std::pair<QString, QJsonObject>> spool()
{
    // A name begins with the milliseconds and a six-digit counter, so events of the same
    // millisecond still sort in the order they were sent, until the counter wraps.
    QList<std::pair<QString, QJsonObject>> result;
    for (const QString& name : events()) {
        QFile file(Paths::events() + "/" + name);
        file.open(QIODevice::ReadOnly);
        result.append({name, QJsonDocument::fromJson(file.readAll()).object()});
    }
    return result;
}

} // namespace

// Runs the plug-in in a real Node process and reads what it leaves in the spool folder, then
// checks the installer on the files in the test home. The tests that load the plug-in install it
// first, because init() removes the whole configuration folder.
class TestOpenCodePlugin : public QObject {
    Q_OBJECT

    QString configDir() const { return TestHome::path() + "/.config/opencode"; }

private slots:
    void init()
    {
        SpoolFixture::clearFolders();
        // Removes installed copies and the plugin or plugins folder, since pluginFolder depends on
        // which of the two exist.
        QDir(configDir()).removeRecursively();
        // The plug-in writes nothing unless the app seems to be running, so the forwarding tests
        // need this state. silentWhileTheAppIsntRunning takes it apart again.
        pretendRunning();
    }

    void forwardsWhatTheNotchNeeds_data()
    {
        QTest::addColumn<QJsonObject>("event");
        // Compared as a whole object, so a field forwarded in excess fails a row just as a missing
        // one does.
        QTest::addColumn<QJsonObject>("payload");
        // The nested status is flattened to its type, and the attempt number is dropped.
        QTest::newRow("status object")
            << ocEvent("session.status", {{"sessionID", "s1"}, {"status", QJsonObject{{"type", "busy"}, {"attempt", 2}}}})
            << QJsonObject{{"type", "session.status"}, {"sessionID", "s1"}, {"status", "busy"}};
        QTest::newRow("session info, only four fields")
            << ocEvent("session.updated",
                       {{"info", QJsonObject{{"id", "s2"}, {"title", "Fix it"}, {"parentID", "p"}, {"directory", "/w"}, {"share", QJsonObject{{"url", "x"}}}}}})
            << QJsonObject{{"type", "session.updated"}, {"sessionID", "s2"}, {"info", QJsonObject{{"id", "s2"}, {"title", "Fix it"}, {"parentID", "p"}, {"directory", "/w"}}}};
        // Here permission is an object: its type becomes the name, and its pattern is passed on as
        // patterns.
        QTest::newRow("permission with its pattern")
            << ocEvent("permission.asked", {{"sessionID", "s"}, {"permission", QJsonObject{{"type", "bash"}, {"pattern", QJsonArray{"git push"}}}}})
            << QJsonObject{{"type", "permission.asked"}, {"sessionID", "s"}, {"permission", "bash"}, {"patterns", QJsonArray{"git push"}}};
        // Without a permission field the type inside the properties serves as the name. Patterns
        // given as a plain string stay a string and aren't wrapped in a list.
        QTest::newRow("permission named by its type")
            << ocEvent("permission.asked", {{"sessionID", "s"}, {"type", "edit"}, {"patterns", "src/*"}})
            << QJsonObject{{"type", "permission.asked"}, {"sessionID", "s"}, {"permission", "edit"}, {"patterns", "src/*"}};
        // Of several questions the first one's text is sent, lifted out of the list.
        QTest::newRow("first question")
            << ocEvent("question.asked", {{"sessionID", "s"}, {"questions", QJsonArray{QJsonObject{{"question", "Which?"}}, QJsonObject{{"question", "No"}}}}})
            << QJsonObject{{"type", "question.asked"}, {"sessionID", "s"}, {"question", "Which?"}};
    }

    void forwardsWhatTheNotchNeeds()
    {
        QFETCH(QJsonObject, event);
        QVERIFY(OpenCodePlugin::install());
        // The driver sets the clock to this time, which makes the file name below predictable.
        const NodeRun node = runNode(OpenCodePlugin::pluginFile(), {step(1700000000123, event)});
        QVERIFY2(node.ok, node.err.constData());

        const auto written = spool();
        QCOMPARE(written.size(), 1);
        // The name is the milliseconds, the counter in six digits, a dash and the process id:
        // 1700000000123 and 000001 give 1700000000123000001. The process id must be the one inside
        // the event.
        QCOMPARE(written.first().first, QStringLiteral("1700000000123000001-%1.json").arg(written.first().second["pid"].toInt()));
        const QJsonObject object = written.first().second;
        QCOMPARE(object["agent"].toString(), QString("opencode"));
        QCOMPARE(object["directory"].toString(), QString("/w/proj"));
        QVERIFY(object["pid"].toInt() > 0);
        QTEST(object["payload"].toObject(), "payload");
    }

    void sendsOnlyTheListedTypesAndToolsOncePerSecond()
    {
        QVERIFY(OpenCodePlugin::install());
        const QJsonArray steps{
            step(10000, ocEvent("message.updated", {{"info", QJsonObject{{"id", "m"}, {"text", "private"}}}})),
            step(10000, ocEvent("session.created", {{"info", QJsonObject{{"id", "s"}}}})),
            step(10000, runningTool("s", "bash")),
            step(10500, runningTool("s", "read")), // 500 ms after the last report: dropped
            step(11001, runningTool("s", "edit")), // 1,001 ms after it: sent
            step(11001, ocEvent("session.idle", {{"sessionID", "s"}})),
            step(11002, QJsonObject{{"properties", QJsonObject{}}}), // no type
        };
        const NodeRun node = runNode(OpenCodePlugin::pluginFile(), steps);
        QVERIFY2(node.ok, node.err.constData());

        QStringList got;
        for (const auto& [name, object] : spool()) {
            const QJsonObject payload = object["payload"].toObject();
            // Takes the part of the file name before the first dash, so the list shows the time
            // and the counter along with the content.
            got << name.section('-', 0, 0) + " " + payload["type"].toString() + " " + payload["sessionID"].toString() + " "
                    + payload["tool"].toString();
        }
        // The counter moves on for written events only. Three of the seven steps are dropped, yet
        // the numbers run from 000001 to 000004 without a gap. Entries without a tool end in a
        // space.
        QCOMPARE(got, (QStringList{"10000000001 session.created s ", "10000000002 tool.running s bash", "11001000003 tool.running s edit", "11001000004 session.idle s "}));
    }

    // A sub-agent's requests are folded onto its top-level session; its status and tools dropped.
    void subAgentEventsFoldOntoTheParent()
    {
        QVERIFY(OpenCodePlugin::install());
        const NodeRun node = runNode(OpenCodePlugin::pluginFile(), subAgentSteps());
        QVERIFY2(node.ok, node.err.constData());

        QStringList got;
        for (const auto& [name, object] : spool()) {
            const QJsonObject payload = object["payload"].toObject();
            got << payload["type"].toString() + " " + payload["sessionID"].toString() + " " + payload["tool"].toString();
        }
        // The question of ses_g climbs two levels, over ses_c to ses_p. Created and updated events
        // keep the sub-agent's own id, while its busy and idle reports and its bash call are
        // missing.
        QCOMPARE(got, (QStringList{
                          "session.created ses_p ",
                          "session.status ses_p ",
                          "session.updated ses_p ",
                          "tool.running ses_p task",
                          "session.created ses_c ",
                          "session.created ses_g ",
                          "permission.asked ses_p ",
                          "permission.replied ses_p ",
                          "question.asked ses_p ",
                          "question.replied ses_p ",
                          "session.updated ses_c ",
                          "tool.running ses_p edit",
                          "session.status ses_p ",
                          "session.idle ses_p ",
                      }));
    }

    // Up to the sub-agent's permission request, read by the store: one row, the parent's, asking.
    void subAgentApprovalShowsOnTheParentsRow()
    {
        QVERIFY(OpenCodePlugin::install());
        QJsonArray steps = subAgentSteps();
        // Cuts the list from the end until the request is last. The loop relies on the list
        // containing one, as it has no other stop.
        while (steps.last().toObject()["event"].toObject()["type"] != "permission.asked")
            steps.removeLast();
        const NodeRun node = runNode(OpenCodePlugin::pluginFile(), steps);
        QVERIFY2(node.ok, node.err.constData());

        AgentStore store;
        // The steps carry fixed times from the past, so the store is given a matching clock, one
        // second after the last event.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(steps.last().toObject()["at"].toInteger() + 1000, Qt::UTC);
        store.processEvents(AgentStore::noLimit, now);
        // Three sessions were announced by then, but the two with a parent make no row.
        QCOMPARE(store.sessions().size(), 1);
        const AgentSession session = store.sessions().first();
        QCOMPARE(session.id, QString("opencode:ses_p"));
        QCOMPARE(session.state, AgentState::needsApproval);
        // The first title was a "New session" placeholder, which the later update replaced.
        QCOMPARE(session.title.value_or(""), QString("Refactor the parser"));
        QCOMPARE(session.message, QString("Wants to use bash: rm -rf build"));
    }

    void counterWrapsAfterSixDigits()
    {
        QVERIFY(OpenCodePlugin::install());
        QByteArray source = OpenCodePlugin::source();
        // Makes sure that the text is there, because replace() would otherwise change nothing and
        // the test would run with the normal start value.
        QVERIFY(source.contains("let counter = 0;"));
        // The first event then gets 999999, and the second one wraps to 000000.
        source.replace("let counter = 0;", "let counter = 999998;");
        // The .mjs ending makes Node load the copy as an ES module.
        const QString copy = TestHome::path() + "/wrapping.mjs";
        QVERIFY(AtomicFile::write(copy, source));
        const QJsonObject idle = ocEvent("session.idle", {{"sessionID", "s"}});
        const NodeRun node = runNode(copy, {step(5000, idle), step(5000, idle)});
        QVERIFY2(node.ok, node.err.constData());
        QStringList stamps;
        for (const auto& entry : spool())
            stamps << entry.first.section('-', 0, 0);
        QCOMPARE(stamps, (QStringList{"5000000000", "5000999999"})); // names sort by text, so 000000 comes first
    }

    void silentWhileTheAppIsntRunning()
    {
        QVERIFY(OpenCodePlugin::install());
        AtomicFile::write(Paths::appPathFile(), "/opt/other/program"); // our pid, someone else's program
        NodeRun node = runNode(OpenCodePlugin::pluginFile(), {step(1, ocEvent("session.idle", {{"sessionID", "s"}}))});
        QVERIFY2(node.ok, node.err.constData());
        // The second case has no pid file at all. The spool is checked once, after both runs,
        // since neither may write.
        QFile::remove(Paths::pidFile());
        node = runNode(OpenCodePlugin::pluginFile(), {step(1, ocEvent("session.idle", {{"sessionID", "s"}}))});
        QVERIFY2(node.ok, node.err.constData());
        QVERIFY(events().isEmpty());
    }

    void silentInStudioRuns()
    {
        QVERIFY(OpenCodePlugin::install());
        const QJsonArray idle{step(1, ocEvent("session.idle", {{"sessionID", "s"}}))};
        // Starts from the environment of the other runs, so the added variable is the one
        // difference.
        QProcessEnvironment env = environment();
        env.insert("HALVANE_STUDIO", "1");
        NodeRun node = runNode(OpenCodePlugin::pluginFile(), idle, env);
        QVERIFY2(node.ok, node.err.constData());
        QVERIFY(events().isEmpty());
        // The value 0 counts as off. The event written now also shows that the silence before came
        // from the variable and not from the setup.
        env.insert("HALVANE_STUDIO", "0");
        node = runNode(OpenCodePlugin::pluginFile(), idle, env);
        QVERIFY2(node.ok, node.err.constData());
        QCOMPARE(events().size(), 1);
    }

    void neverThrowsIntoOpenCode()
    {
        QVERIFY(OpenCodePlugin::install());
        // The spool folder can't be made: the write fails quietly.
        QDir(Paths::events()).removeRecursively();
        // An ordinary file takes the folder's place, so creating the folder and writing into it
        // must both fail.
        QVERIFY(AtomicFile::write(Paths::events(), "not a folder"));
        // The three steps are a normal event that can't be written, an event without a type, and
        // the text that the driver turns into a call with undefined.
        const NodeRun node = runNode(OpenCodePlugin::pluginFile(),
                                     {step(1, ocEvent("session.idle", {{"sessionID", "s"}})), step(2, QJsonObject()),
                                      QJsonObject{{"at", 3}, {"event", "undefined"}}});
        // Removed before the check, because a failing QVERIFY leaves the method at once and the
        // file would block the spool folder.
        QFile::remove(Paths::events());
        QVERIFY2(node.ok, node.err.constData());
    }

    void pluginFolder_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("folder");
        // plugins is the default and wins when both folders exist. plugin is used only when it
        // stands alone.
        QTest::newRow("none") << QStringList{} << "plugins";
        QTest::newRow("only plugin") << QStringList{"plugin"} << "plugin";
        QTest::newRow("both") << QStringList{"plugin", "plugins"} << "plugins";
    }

    void pluginFolder()
    {
        QFETCH(QStringList, existing);
        // The folders have to exist before pluginDir() is asked, since its answer depends on them.
        for (const QString& name : existing)
            QDir().mkpath(configDir() + "/" + name);
        QCOMPARE(OpenCodePlugin::configDir(), configDir());
        QFETCH(QString, folder);
        QCOMPARE(OpenCodePlugin::pluginDir(), configDir() + "/" + folder);
    }

    void configFolderFromTheEnvironment()
    {
        qputenv("OPENCODE_CONFIG_DIR", "/x/oc");
        QCOMPARE(OpenCodePlugin::configDir(), QString("/x/oc"));
        // An empty value counts as unset, so the next source decides. That one gets /opencode
        // appended, whereas OPENCODE_CONFIG_DIR is used as it stands.
        qputenv("OPENCODE_CONFIG_DIR", "");
        qputenv("XDG_CONFIG_HOME", "/x/config");
        QCOMPARE(OpenCodePlugin::configDir(), QString("/x/config/opencode"));
        qunsetenv("OPENCODE_CONFIG_DIR");
        // Points back into the test home, where configDir() of this class expects the folder for
        // the tests that follow.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(TestHome::path() + "/.config"));
    }

    void installRefreshUninstall()
    {
        // Asked for once at the start and used throughout, so install, refresh and uninstall must
        // all work on this same path.
        const QString file = OpenCodePlugin::pluginFile();
        OpenCodePlugin::refreshIfInstalled();
        QVERIFY(!QFile::exists(file)); // never installs by itself
        QVERIFY(OpenCodePlugin::uninstall()); // nothing to remove is fine

        QVERIFY(OpenCodePlugin::install());
        QCOMPARE(AtomicFile::read(file).value_or(""), OpenCodePlugin::source());
        // Stands for a copy left by an earlier program version. Since the file exists, the refresh
        // has to overwrite it with the current source.
        AtomicFile::write(file, "// older version\n");
        OpenCodePlugin::refreshIfInstalled();
        QCOMPARE(AtomicFile::read(file).value_or(""), OpenCodePlugin::source());

        QVERIFY(OpenCodePlugin::uninstall());
        QVERIFY(!QFile::exists(file));
    }
};

HALVANE_TEST_MAIN(TestOpenCodePlugin)
#include "tst_opencodeplugin.moc"
