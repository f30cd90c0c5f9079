// The agent side of the Studio: finding the installed agents, starting one, and reading its
// event stream into the timeline.
#include "Custom/CommandRunner.h"
#include "Support/Graphemes.h"
#include "Custom/WidgetBuilder.h"
#include "Support/Defaults.h"
#include "Support/Fmt.h"
#include "Support/Settings/CustomWidgetSettings.h"
#include "Support/WorkPool.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

// A line longer than this without a newline is not an event; it is dropped.
constexpr qsizetype BufferCap = CommandRunner::OutputCap;
constexpr int FindAgentsTimeoutMs = 15000;

// Made afresh on each call: the search runs on a pooled thread that can outlive the exit
// handlers, and a function-local static list made there would be freed before it finishes.
QList<WidgetBuilder::Agent> candidates()
{
    // The order is the order of preference: findAgents keeps it and applyAgents falls back to the
    // first entry, so with codex and opencode found and no saved choice, codex is taken.
    return {
        {AgentKind::claude, QStringLiteral("claude")},
        {AgentKind::codex, QStringLiteral("codex")},
        {AgentKind::opencode, QStringLiteral("opencode")},
    };
}

std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder converts only when its result is turned into a string, so the error check has to
    // come after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The fixed script the login shell runs: every piece of outside text arrives in a variable.
QString commandScript(const WidgetBuilder::Agent& agent, bool resume)
{
    // Both codex forms carry the same overrides, so a resumed conversation runs under the same
    // sandbox settings as a new one.
    const QString sandbox
        = QStringLiteral("-c sandbox_mode=\"workspace-write\" -c sandbox_workspace_write.network_access=true");
    QString command;
    switch (agent.kind) {
    case AgentKind::claude:
        // The stream-json format prints one JSON object per line, which is what consume splits and
        // handleClaude reads. Standard input is the null device, so nobody could answer a
        // permission question during the run.
        command = QStringLiteral("claude -p \"$HV_PROMPT\" --output-format stream-json --verbose "
                                 "--permission-mode acceptEdits --allowedTools Bash Read Write Edit Glob Grep WebFetch");
        if (resume)
            command += QStringLiteral(" --resume \"$HV_SESSION\"");
        break;
    case AgentKind::codex:
        // The resume form takes no folder option; it relies on the cd that is put in front of
        // every command below.
        command = resume ? QStringLiteral("codex exec resume --json --skip-git-repo-check ") + sandbox
                + QStringLiteral(" \"$HV_SESSION\" \"$HV_PROMPT\"")
                         : QStringLiteral("codex exec --json --skip-git-repo-check ") + sandbox
                + QStringLiteral(" -C \"$HV_DIR\" \"$HV_PROMPT\"");
        break;
    default:
        command = QStringLiteral("opencode run \"$HV_PROMPT\"");
        break;
    }
    // The login shell's start-up files run first and may change PATH or the folder, so both are
    // set here, after them. If the cd fails, the agent is not started and the shell ends with an
    // error status. The exec puts the agent in the shell's place, so the process id that stopGroup
    // signals is the agent's own.
    return QStringLiteral("export PATH=\"$HOME/.halvane/bin:$PATH\"; cd -- \"$HV_DIR\" && exec ") + command;
}

} // namespace

QString WidgetBuilder::loginShell()
{
    const QString shell = qEnvironmentVariable("SHELL");
    const QFileInfo info(shell);
    // A SHELL value that is unset, relative or not an executable file falls through to /bin/sh.
    if (!shell.isEmpty() && info.isAbsolute() && info.isFile() && info.isExecutable())
        return shell;
    return QStringLiteral("/bin/sh");
}

// Asks a login shell, so the agents are looked up on the PATH the user's own start-up files build.
// It touches no member, which lets refreshAgents run it on a worker thread. A shell that cannot
// start gives an empty list.
QList<WidgetBuilder::Agent> WidgetBuilder::findAgents()
{
    QProcess shell;
    shell.setStandardInputFile(QProcess::nullDevice());
    shell.setStandardErrorFile(QProcess::nullDevice());
    shell.start(loginShell(), {QStringLiteral("-lc"), QStringLiteral("for c in claude codex opencode; do command -v $c >/dev/null && echo $c; done")});
    if (!shell.waitForStarted())
        return {};
    // A start-up file that never ends (one waiting on a network share) must not hold a worker
    // thread forever: after 15 s the answer is what was printed so far.
    if (!shell.waitForFinished(FindAgentsTimeoutMs)) {
        shell.kill();
        shell.waitForFinished();
    }
    // Start-up files may print text of their own; it does no harm unless a whole line equals an
    // agent's command. Output that is not valid UTF-8 counts as no agents.
    const QStringList words = decodeUtf8(shell.readAllStandardOutput()).value_or(QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<Agent> found;
    for (const Agent& candidate : candidates()) {
        if (words.contains(candidate.command))
            found << candidate;
    }
    return found;
}

void WidgetBuilder::refreshAgents()
{
    // Searches can overlap and end in any order. Each takes a number, and only the newest may
    // apply its answer: if search 2 starts while 1 is running, the result of 1 is dropped.
    const int generation = ++m_agentsGeneration;
    WorkPool::inBackground(this, &WidgetBuilder::findAgents, [this, generation](const QList<Agent>& agents) {
        if (generation == m_agentsGeneration)
            applyAgents(agents);
    });
}

// Settles the chosen agent in three steps: the current one stays if it is still installed, else
// the saved command is taken if it was found, else the first agent found, or none when the list is
// empty.
void WidgetBuilder::applyAgents(const QList<Agent>& found)
{
    if (m_agents != found) {
        m_agents = found;
        emit agentsChanged();
    }
    if (m_agent && found.contains(*m_agent))
        return;
    const QString saved = m_defaults.get(Settings::studioAgent);
    for (const Agent& agent : found) {
        if (agent.command == saved) {
            setAgent(agent);
            return;
        }
    }
    setAgent(found.isEmpty() ? std::nullopt : std::optional<Agent>(found.first()));
}

void WidgetBuilder::launch(const Agent& agent, const QString& prompt, const QString& cwd, const std::optional<QString>& resume)
{
    // A conversation is continued only with a plain-token id and an agent whose command has a
    // resume form; otherwise the run silently starts a new conversation. Script and environment
    // both depend on this one flag, so they agree.
    const bool resuming = resume && isSafeSessionId(*resume) && agent.kind != AgentKind::opencode;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HV_PROMPT"), prompt);
    env.insert(QStringLiteral("HALVANE_STUDIO"), QStringLiteral("1"));
    env.insert(QStringLiteral("HV_DIR"), cwd);
    // The application's own environment is inherited, so a leftover session variable is removed
    // when nothing is resumed.
    if (resuming)
        env.insert(QStringLiteral("HV_SESSION"), *resume);
    else
        env.remove(QStringLiteral("HV_SESSION"));

    auto* process = new QProcess(this);
    process->setProgram(loginShell());
    process->setArguments({QStringLiteral("-lc"), commandScript(agent, resuming)});
    process->setWorkingDirectory(cwd);
    process->setProcessEnvironment(env);
    process->setStandardInputFile(QProcess::nullDevice());
    // Its own process group, so a cancel reaches everything the agent started.
    process->setChildProcessModifier([] { ::setsid(); });
    // A half line left from an earlier run would otherwise be glued to the first event of this
    // one.
    m_buffer.clear();

    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] { readOutput(process); });
    connect(process, &QProcess::readyReadStandardError, this, [this, process] { readError(process); });
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus) { processEnded(process, code); });
    connect(process, &QProcess::finished, process, &QObject::deleteLater);

    process->start(QIODevice::ReadOnly);
    if (!process->waitForStarted()) {
        const QString reason = process->errorString();
        // Cuts the links to the builder before the object is deleted, so a failed start is
        // reported once, here, and never reaches processEnded.
        process->disconnect(this);
        process->deleteLater();
        setPhase(Phase::failed(QStringLiteral("Couldn't start ") + displayName(agent.kind) + QStringLiteral(": ") + reason));
        return;
    }
    m_process = process;
}

// Empties the pipe in any case but passes the bytes on only for the current run, so late output of
// a cancelled one cannot enter the timeline.
void WidgetBuilder::readOutput(QProcess* process)
{
    const QByteArray data = process->readAllStandardOutput();
    if (process == m_process && !data.isEmpty())
        consume(data);
}

void WidgetBuilder::readError(QProcess* process)
{
    const QByteArray data = process->readAllStandardError();
    if (process != m_process || data.isEmpty())
        return;
    if (const auto text = decodeUtf8(data))
        appendLog(text->split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

void WidgetBuilder::processEnded(QProcess* process, int code)
{
    if (process != m_process)
        return; // a cancelled run's late end
    // Takes what is still in the pipes. This must happen while m_process is set, because both
    // readers ignore a process that is not the current one.
    readOutput(process);
    readError(process);
    // Cleared before finished is called, so hasProcess is already false there.
    m_process = nullptr;
    finished(code);
}

void WidgetBuilder::stopGroup(QProcess* process)
{
    const qint64 pid = process->processId();
    // The id is 0 when the process is not running, and a kill on 0 would signal the application's
    // own process group. A negative id, as used below, addresses the whole group that setsid
    // created.
    if (pid <= 0)
        return;
    ::kill(pid_t(-pid), SIGTERM);
    // Whatever ignores the request is killed a second later, while the leader is still ours.
    QPointer<QProcess> alive(process);
    // The timer belongs to the process object, so it goes away with it if the agent ends and is
    // deleted in time.
    QTimer::singleShot(1000, process, [alive, pid] {
        if (alive && alive->state() != QProcess::NotRunning)
            ::kill(pid_t(-pid), SIGKILL);
    });
}

void WidgetBuilder::appendLog(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    QStringList log = m_log + lines;
    // Keeps the newest lines: 398 old and 5 new make 403, so the first 3 are dropped.
    if (log.size() > LogLimit)
        log = log.mid(log.size() - LogLimit);
    setLog(log);
}

// Output arrives in pieces of any size, so bytes collect in m_buffer until a newline completes a
// line; several lines in one piece are handled in order.
void WidgetBuilder::consume(const QByteArray& data)
{
    m_buffer.append(data);
    for (;;) {
        const qsizetype newline = m_buffer.indexOf('\n');
        if (newline < 0)
            break;
        const QByteArray bytes = m_buffer.left(newline);
        m_buffer.remove(0, newline + 1);
        // Decoding waits for the whole line, so a character split between two pieces is joined
        // again first. A line that is not valid UTF-8 is skipped and the loop goes on.
        const auto text = decodeUtf8(bytes);
        if (!text)
            continue;
        const QString line = trimmedBlanks(*text);
        if (!line.isEmpty())
            handle(line);
    }
    if (m_buffer.size() > BufferCap)
        m_buffer.clear();
}

void WidgetBuilder::handle(const QString& line)
{
    appendLog({line});
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Plain text becomes a step of at most 140 characters. Shorter scraps than 4 characters,
        // such as "ok.", stay in the log only.
        if (Graphemes::count(line) >= 4)
            addStep({QStringLiteral("text.alignleft"), Fmt::prefix(line, 140)});
        return;
    }
    const QJsonObject event = doc.object();
    const QString type = event.value(QStringLiteral("type")).toString();
    // Read before the event is sorted by type, so the conversation id is picked up from events
    // that show nothing in the timeline too.
    if (event.value(QStringLiteral("session_id")).isString())
        setSessionId(event.value(QStringLiteral("session_id")).toString());
    if (type == QLatin1String("assistant") || type == QLatin1String("result")) {
        handleClaude(type, event);
        return;
    }
    // Every other type lands here; an event without an item object changes nothing but, at most,
    // the conversation id.
    handleCodex(type, event);
}

void WidgetBuilder::handleClaude(const QString& type, const QJsonObject& event)
{
    if (type == QLatin1String("result")) {
        if (event.value(QStringLiteral("result")).isString())
            setSummary(cleaned(event.value(QStringLiteral("result")).toString()));
        return;
    }
    const QJsonValue message = event.value(QStringLiteral("message"));
    const QJsonValue content = message.toObject().value(QStringLiteral("content"));
    if (!message.isObject() || !content.isArray())
        return;
    const QJsonArray items = content.toArray();
    // Only an array of objects counts; one element of another kind and the event is ignored.
    for (const QJsonValue& item : items) {
        if (!item.isObject())
            return;
    }
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        const QString kind = item.value(QStringLiteral("type")).toString();
        if (kind == QLatin1String("tool_use")) {
            addStep(describe(item.value(QStringLiteral("name")).toString(), item.value(QStringLiteral("input")).toObject()));
        } else if (kind == QLatin1String("text") && item.value(QStringLiteral("text")).isString()) {
            // Each text replaces the one before, so the summary follows the agent's latest words
            // until the result event sets the final one.
            setSummary(cleaned(item.value(QStringLiteral("text")).toString()));
        }
    }
}

void WidgetBuilder::handleCodex(const QString& type, const QJsonObject& event)
{
    if (event.value(QStringLiteral("thread_id")).isString())
        setSessionId(event.value(QStringLiteral("thread_id")).toString());
    if (!event.value(QStringLiteral("item")).isObject())
        return;
    const QJsonObject item = event.value(QStringLiteral("item")).toObject();
    const QString itemType = item.value(QStringLiteral("type")).toString();
    const auto text = [&item](const char* key) { return item.value(QLatin1String(key)); };

    // A command is shown when it starts, so the step is visible while it runs; its completed event
    // matches no branch and adds nothing.
    if (type.endsWith(QLatin1String("started")) && itemType == QLatin1String("command_execution")
        && text("command").isString()) {
        // Given the shape of a Claude tool call, so describe words the commands of both agents
        // alike.
        addStep(describe(QStringLiteral("Bash"), {{QStringLiteral("command"), text("command")}}));
    } else if (type.endsWith(QLatin1String("completed")) && itemType == QLatin1String("agent_message")
               && text("text").isString()) {
        setSummary(cleaned(text("text").toString()));
    } else if (type.endsWith(QLatin1String("completed")) && itemType == QLatin1String("file_change")) {
        QStringList names;
        const QJsonArray changes = text("changes").toArray();
        const bool allObjects = std::all_of(changes.begin(), changes.end(), [](const QJsonValue& v) { return v.isObject(); });
        for (const QJsonValue& change : allObjects ? changes : QJsonArray()) {
            const QJsonValue path = change.toObject().value(QStringLiteral("path"));
            if (path.isString())
                names << QFileInfo(path.toString()).fileName();
        }
        // Only file names are shown: changes to a/main.js and b/style.css read "Edited main.js,
        // style.css".
        addStep({QStringLiteral("pencil"), QStringLiteral("Edited ") + names.join(QStringLiteral(", "))});
    } else if (type.endsWith(QLatin1String("completed")) && itemType == QLatin1String("reasoning")
               && text("text").isString()) {
        addStep({QStringLiteral("brain"), Fmt::prefix(cleaned(text("text").toString()), 120)});
    }
}

// Works on a copy of the rows and hands the whole list back through setSteps. A new step means the
// earlier ones are over, so they are all marked done first.
void WidgetBuilder::addStep(const std::pair<QString, QString>& step)
{
    QList<Step> steps = this->steps();
    for (Step& s : steps)
        s.done = true;
    // A step with the same text as the last row adds no second row, whatever its icon.
    if (steps.isEmpty() || steps.last().text != step.second) {
        steps << Step{QUuid::createUuid(), step.first, step.second, false};
        // The oldest rows go first: a 61st step pushes out the first one.
        if (steps.size() > StepLimit)
            steps = steps.mid(steps.size() - StepLimit);
    }
    setSteps(steps);
}
