// Claude Code without hooks, as two of its versions behave in a terminal, stood in for by a Node
// program run as `claude`: 2.0.14 writes its transcript at once and keeps no session registry;
// 2.1.348 says in its registry at once whether it asks and writes its transcript later. Each
// question and answer shows in the row after one scan.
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
    // names no session: the newest transcript of its folder since it started is its own.
    void aVersionWithoutTheRegistry()
    {
        start("2.0.14");
        QCOMPARE(scan()->state, AgentState::idle);
        step(R"(ask Bash {"command":"git push origin main"})");
        // A command that has stood a few seconds with nothing started for it waits for the user.
        QTest::qWait(3600);
        auto row = scan();
        QCOMPARE(row->state, AgentState::needsApproval);
        QCOMPARE(row->message, QString("Wants to run git push origin main"));
        QVERIFY(!row->id.contains("-pid:"));

        step("answer");
        QTRY_VERIFY(bytesOf(transcript(row->sessionId)).contains("tool_result"));
        row = scan();
        QCOMPARE(row->state, AgentState::working); // writing its reply
    }
};

HALVANE_TEST_MAIN(TestClaudeVersions)

#include "tst_claudeversions.moc"
