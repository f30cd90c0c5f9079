// Claude Code without hooks, as its versions behave in a terminal, stood in for by a Node program
// run as `claude`: 2.0.14 writes its transcript at once and keeps no session registry; 2.1.348
// says in its registry at once whether it asks and writes its transcript later; 2.1.349 does the
// same, writing its registry in place. Each question and answer shows in the row after one scan,
// and within one scan interval however long a scan is held up.
#include "Agents/AgentStore.h"
#include "Agents/ProcessMerge.h"
#include "Agents/ProcessScanner.h"
#include "TestHome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

namespace {

// The stand-in: its version, then the file it takes its user's steps from, one a line ("ask
// <tool> <input JSON>", "answer", "flush" for the lines a version holds back).
constexpr char fakeClaude[] = R"JS(const fs = require("fs"), path = require("path"), os = require("os"), crypto = require("crypto");
const [version, control] = process.argv.slice(2);
const id = crypto.randomUUID(), cwd = process.cwd();
const project = path.join(os.homedir(), ".claude", "projects", cwd.replace(/[^a-zA-Z0-9]/g, "-"));
const transcript = path.join(project, id + ".jsonl");
const registry = path.join(os.homedir(), ".claude", "sessions", process.pid + ".json");
const keepsRegistry = version !== "2.0.14";
let held = [], call = null, done = 0;
function status(s) {
  if (!keepsRegistry) return;
  const r = { pid: process.pid, sessionId: id, cwd, startedAt: Date.now(), kind: "interactive", status: s };
  if (s === "waiting") r.waitingFor = "permission prompt";
  fs.mkdirSync(path.dirname(registry), { recursive: true });
  if (version === "2.1.349") return fs.writeFileSync(registry, JSON.stringify(r)); // in place
  fs.writeFileSync(registry + ".tmp", JSON.stringify(r));
  fs.renameSync(registry + ".tmp", registry);
}
function flush() {
  if (!held.length) return;
  fs.mkdirSync(project, { recursive: true });
  fs.appendFileSync(transcript, held.join("\n") + "\n");
  held = [];
}
function line(type, content) {
  held.push(JSON.stringify({ type, timestamp: new Date().toISOString(), sessionId: id, cwd, message: { role: type, content } }));
  if (!keepsRegistry) flush();
}
function step(text) {
  const [verb, tool, ...input] = text.split(" ");
  if (verb === "ask") {
    call = "toolu_" + Date.now();
    line("user", "look it up");
    line("assistant", [{ type: "tool_use", id: call, name: tool, input: JSON.parse(input.join(" ")) }]);
    status("waiting");
  } else if (verb === "answer") {
    status("busy");
    line("user", [{ type: "tool_result", tool_use_id: call, content: "ok" }]);
    line("assistant", [{ type: "text", text: "Done." }]);
    status("idle");
  } else if (verb === "flush") {
    flush();
  }
}
status("idle");
setInterval(() => {
  let text = "";
  try { text = fs.readFileSync(control, "utf8"); } catch {}
  const steps = text.split("\n").filter(Boolean);
  for (; done < steps.length; ++done) step(steps[done]);
}, 50);
)JS";

QString sh(const QString& text) { return "'" + QString(text).replace("'", "'\\''") + "'"; }

} // namespace

class TestClaudeVersions : public QObject {
    Q_OBJECT

    QProcess* m_claude = nullptr;
    QString m_cwd;
    QString m_control;
    AgentStore m_store;
    ProcessScanner m_scanner;

    // One scan, folded into the store; the session of the stand-in's folder as it shows then.
    std::optional<AgentSession> scan()
    {
        ProcessMerge::merge(m_store, m_scanner.scanNow());
        for (const AgentSession& session : m_store.sessions())
            if (session.cwd == m_cwd)
                return session;
        return std::nullopt;
    }

    void step(const QByteArray& text)
    {
        QFile file(m_control);
        QVERIFY(file.open(QIODevice::Append));
        file.write(text + '\n');
    }

    // Where Claude Code keeps a session's transcript of the stand-in's folder.
    QString transcript(const QString& sessionId) const
    {
        QString project = m_cwd;
        for (QChar& c : project)
            if (!(c.unicode() < 128 && c.isLetterOrNumber()))
                c = u'-';
        return TestHome::path() + "/.claude/projects/" + project + "/" + sessionId + ".jsonl";
    }

    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QJsonObject registry(qint64 pid)
    {
        QFile file(TestHome::path() + "/.claude/sessions/" + QString::number(pid) + ".json");
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    void start(const QString& version)
    {
        static int runs = 0;
        m_cwd = TestHome::path() + "/work/project " + QString::number(++runs);
        QDir().mkpath(m_cwd);
        m_control = m_cwd + "/.steps";
        const QString program = TestHome::path() + "/bin/claude";
        QDir().mkpath(QFileInfo(program).path());
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(fakeClaude);
        file.close();
        m_claude = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SHELL", "/bin/bash");
        m_claude->setProcessEnvironment(env);
        m_claude->setWorkingDirectory(m_cwd);
        // In a terminal, as a user runs it.
        m_claude->start("script", {"-qfec", "exec node " + sh(program) + " " + version + " " + sh(m_control), "/dev/null"});
        QVERIFY(m_claude->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(scan().has_value(), 20000);
    }

private slots:
    void cleanup()
    {
        if (m_claude) {
            ::kill(-pid_t(m_claude->processId()), SIGKILL);
            m_claude->kill();
            m_claude->waitForFinished(2000);
            delete m_claude;
            m_claude = nullptr;
        }
    }

    // 2.1.348 on a session's first prompt: the registry says it asks before any transcript line
    // is written; once the user answered in the terminal it says idle while the transcript still
    // ends with the call.
    void theRegistryLeads_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("asks"); // the row's message once the transcript is written
        QTest::newRow("a fetch") << "WebFetch"
                                 << R"({"url":"https://example.org/notes","prompt":"Sum it up"})"
                                 << "Wants to run WebFetch https://example.org/notes";
        QTest::newRow("a new file") << "Write"
                                    << R"({"file_path":"/tmp/out.txt","content":"x"})"
                                    << "Wants to run Write /tmp/out.txt";
        QTest::newRow("an MCP tool") << "mcp__github__create_issue"
                                     << R"({"title":"Flaky login","repo":"a/b"})"
                                     << R"(Wants to run github/create_issue {"repo":"a/b","title":"Flaky login"})";
    }

    void theRegistryLeads()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(QString, asks);
        start("2.1.348");
        auto row = scan();
        QCOMPARE(row->state, AgentState::idle);
        const qint64 pid = *row->pid;

        step(("ask " + tool + " " + input).toUtf8());
        QTRY_COMPARE(registry(pid).value("status").toString(), QString("waiting"));
        row = scan();
        QCOMPARE(row->state, AgentState::needsApproval);

        step("flush");
        QTRY_VERIFY(QFile::exists(transcript(registry(pid).value("sessionId").toString())));
        row = scan();
        QCOMPARE(row->state, AgentState::needsApproval);
        QCOMPARE(row->message, asks);

        step("answer");
        QTRY_COMPARE(registry(pid).value("status").toString(), QString("idle"));
        row = scan();
        QCOMPARE(row->state, AgentState::done);
    }

    // 2.0.14 keeps no registry, and a terminal's Claude Code started without a session option
    // names no session: the newest transcript of its folder since it started is its own. A call
    // of any tool that asks (a command nothing runs for, a fetch, a read outside the project, an
    // MCP tool) that has stood a few seconds without its result waits for the user.
    void aVersionWithoutTheRegistry_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("asks");
        QTest::newRow("a command") << "Bash"
                                   << R"({"command":"git push origin main"})"
                                   << "Wants to run git push origin main";
        QTest::newRow("a fetch") << "WebFetch"
                                 << R"({"url":"https://example.org/notes","prompt":"Sum it up"})"
                                 << "Wants to run WebFetch https://example.org/notes";
        QTest::newRow("a read outside the project") << "Read"
                                                    << R"({"file_path":"/etc/hosts"})"
                                                    << "Wants to run Read /etc/hosts";
        QTest::newRow("an MCP tool") << "mcp__probe__stamp"
                                     << R"({"text":"hi"})"
                                     << R"(Wants to run probe/stamp {"text":"hi"})";
    }

    void aVersionWithoutTheRegistry()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(QString, asks);
        start("2.0.14");
        QCOMPARE(scan()->state, AgentState::idle);
        step(("ask " + tool + " " + input).toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(scan()->state, AgentState::needsApproval, 10000);
        auto row = scan();
        QCOMPARE(row->message, asks);
        QVERIFY(!row->id.contains("-pid:"));

        step("answer");
        QTRY_VERIFY(bytesOf(transcript(row->sessionId)).contains("tool_result"));
        row = scan();
        QCOMPARE(row->state, AgentState::working); // writing its reply
    }

    // 2.1.349 on a loaded machine: a scan is held up for long (a heavy transcript read), while
    // the registry says at once that it asks and, once answered, that it is idle. The row follows
    // the registry within one scan interval both ways, and the held-up scan, which read the
    // registry before it changed, doesn't take the row back when it ends.
    void theRowFollowsTheRegistryWhileAScanIsHeldUp_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::newRow("a command") << "Bash"
                                   << R"({"command":"git push origin main"})";
        QTest::newRow("a new file") << "Write"
                                    << R"({"file_path":"/tmp/out.txt","content":"x"})";
        QTest::newRow("an MCP tool") << "mcp__probe__stamp"
                                     << R"({"text":"hi"})";
    }

    void theRowFollowsTheRegistryWhileAScanIsHeldUp()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        constexpr int oneScan = 6000; // the tick's interval, with room for a loaded machine
        start("2.1.349");
        const qint64 pid = *scan()->pid;
        QTRY_COMPARE_WITH_TIMEOUT(registry(pid).value("status").toString(), QString("idle"), 20000);
        AgentStore store;
        store.setLookOnly(true);
        bool held = false;
        QList<AgentStore::ScanDone> waiting;
        store.setProcessScan([&](AgentStore::ScanDone done) {
            if (held) {
                waiting.append(std::move(done));
                return;
            }
            const QList<ProcessScanner::Item> items = m_scanner.scanNow();
            done([items](AgentStore& s) { ProcessMerge::merge(s, items); });
        });
        const auto row = [&]() -> std::optional<AgentSession> {
            for (const AgentSession& session : store.sessions())
                if (session.cwd == m_cwd)
                    return session;
            return std::nullopt;
        };
        const auto state = [&] { return row() ? row()->state : AgentState::idle; };
        store.start();
        QTRY_VERIFY(row());
        QCOMPARE(row()->state, AgentState::idle);

        held = true;
        const QList<ProcessScanner::Item> before = m_scanner.scanNow(); // what the held-up scan read
        step(("ask " + tool + " " + input).toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(state(), AgentState::needsApproval, oneScan);
        ProcessMerge::merge(store, before);
        QCOMPARE(state(), AgentState::needsApproval);

        step("answer");
        QTRY_COMPARE_WITH_TIMEOUT(state(), AgentState::done, oneScan);
        ProcessMerge::merge(store, before);
        QCOMPARE(state(), AgentState::done);
        for (const AgentStore::ScanDone& done : std::as_const(waiting))
            done({});
    }
};

HALVANE_TEST_MAIN(TestClaudeVersions)

#include "tst_claudeversions.moc"
