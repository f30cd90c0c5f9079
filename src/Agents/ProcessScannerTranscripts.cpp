// What the agents leave on disk, read into session facts: Claude Code's session registry and
// transcripts, Codex rollout files, and the git branch of a working folder.
#include "Agents/ProcessScanner.h"
#include "Agents/TranscriptLine.h"

#include "Agents/AgentText.h"
#include "Platform/System/Processes.h"
#include "Support/Fmt.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

constexpr qint64 tailBytes = 65536;
constexpr qint64 headBytes = 65536;
constexpr double recentTranscript = 10800;
constexpr int gitLevels = 12;

const QRegularExpression& uuidRegex()
{
    static const QRegularExpression re(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
    return re;
}

const QStringList codexWorking{"task_started", "user_message", "function_call_output", "custom_tool_call_output",
                               "exec_command_end", "reasoning", "agent_reasoning"};
const QStringList codexTools{"function_call", "custom_tool_call", "local_shell_call", "exec_command_begin"};

// The command of a Codex tool call: exec_command's "cmd", the shell tool's "command" (a list
// or a line) in its JSON arguments, or a local shell call's action; none for other tools.
std::optional<QString> callCommand(const QJsonObject& payload)
{
    auto commandOf = [](const QJsonObject& fields) -> std::optional<QString> {
        if (const QJsonValue cmd = fields.value(QLatin1String("cmd")); cmd.isString())
            return cmd.toString();
        const QJsonValue command = fields.value(QLatin1String("command"));
        if (command.isString())
            return command.toString();
        if (!command.isArray())
            return std::nullopt;
        QStringList words;
        for (const QJsonValue word : command.toArray())
            words.append(word.toString());
        return words.join(u' ');
    };
    if (const QJsonValue action = payload.value(QLatin1String("action")); action.isObject())
        return commandOf(action.toObject());
    const QJsonValue arguments = payload.value(QLatin1String("arguments"));
    if (!arguments.isString())
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(arguments.toString().toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const auto command = commandOf(doc.object());
    if (!command || command->trimmed().isEmpty())
        return std::nullopt;
    return command->simplified();
}

// The hook script (or the script that chains it) that an agent runs while it asks.
bool isHookRun(qint32 pid)
{
    const QByteArray line = Processes::commandLine(pid);
    return line.contains("brask-hook") || line.contains("codex-notify-chain");
}

// How long a tool call stands without its result before it counts as a question to the user:
// an allowed edit, read or fetch has its result within moments, an allowed command its process.
constexpr qint64 askQuietMs = 3000;
constexpr int maxDescendants = 256;

// Claude Code's tools that never ask the user and run long: a sub-agent at work writes nothing
// to its caller's transcript until it is done.
const QStringList claudeUnaskedTools{"Task", "Agent"};

// Whether a process below `pid` (at any depth: a shell may run the command) started at `since`
// or later.
bool startedBelowSince(qint32 pid, const QDateTime& since)
{
    QList<qint32> queue = Processes::children(pid);
    for (qsizetype i = 0; i < queue.size() && i < maxDescendants; ++i) {
        const auto started = Processes::startTime(queue.at(i));
        if (!started || *started >= since)
            return true;
        queue << Processes::children(queue.at(i));
    }
    return false;
}

// Claude Code's project folder for a working folder: every character but an ASCII letter or
// digit written as "-".
QString claudeProject(const QString& cwd)
{
    QString project = cwd;
    for (QChar& c : project)
        if (!(c.unicode() < 128 && c.isLetterOrNumber()))
            c = u'-';
    return project;
}

// What a question about a tool shows of it: the path, address or search it works on, or an
// MCP tool's server and name with its arguments cut short, or any other tool's arguments cut
// short; none for a tool called without arguments.
std::optional<QString> shownCall(const QString& name, const QJsonObject& input)
{
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QJsonValue value = input.value(QLatin1String(key));
        if (!value.isString() || value.toString().trimmed().isEmpty())
            return std::nullopt;
        return value.toString().simplified();
    };
    if (name.startsWith(QLatin1String("mcp__"))) {
        const QStringList parts = name.mid(5).split(QStringLiteral("__"));
        QString shown = parts.size() >= 2 ? parts.first() + u'/' + parts.mid(1).join(QStringLiteral("__")) : name.mid(5);
        if (!input.isEmpty())
            shown += u' ' + AgentText::cut(QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact)), 60);
        return shown;
    }
    for (const char* key : {"file_path", "notebook_path", "path", "url", "query", "pattern"})
        if (const auto value = text(key))
            return name + u' ' + (QLatin1String(key).endsWith(QLatin1String("path")) ? Fmt::tildeHome(*value) : *value);
    // Any other tool's arguments as they were given, cut short as an MCP tool's.
    if (!input.isEmpty())
        return name + u' ' + AgentText::cut(QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact)), 60);
    return std::nullopt;
}

QList<QByteArray> nonEmptyLines(const QByteArray& data)
{
    QList<QByteArray> lines = data.split('\n');
    lines.removeIf([](const QByteArray& line) { return line.isEmpty(); });
    return lines;
}

} // namespace

ProcessScanner::ClaudeRegistry ProcessScanner::claudeRegistry(qint32 pid)
{
    for (const QString& dir : Paths::claudeDirs()) {
        QFile file(dir + QStringLiteral("/sessions/") + QString::number(pid) + QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto object = TranscriptLine::object(file.read(1 << 20));
        if (!object)
            continue;
        ClaudeRegistry registry;
        for (auto it = object->begin(); it != object->end() && !registry.sessionId; ++it) {
            if (it.key().toLower().remove(u'_') == QLatin1String("sessionid") && it->isString()
                && !it->toString().isEmpty())
                registry.sessionId = it->toString();
        }
        for (auto it = object->begin(); it != object->end() && !registry.sessionId; ++it) {
            const QString text = it->toString();
            if (it->isString() && text.size() == 36 && uuidRegex().match(text).hasMatch())
                registry.sessionId = text;
        }
        if (!registry.sessionId)
            continue;
        // While it waits, Claude Code says for what ("permission prompt"); any other status, or
        // a wait for something else, is no question about a tool.
        if (const QJsonValue status = object->value(QLatin1String("status")); status.isString()) {
            const QString waitingFor = object->value(QLatin1String("waitingFor")).toString();
            registry.asking = status.toString() == QLatin1String("waiting")
                && waitingFor.contains(QLatin1String("permission"), Qt::CaseInsensitive);
            registry.status = status.toString();
            if (const QDateTime written = QFileInfo(file).lastModified(); written.isValid())
                registry.written = written.toUTC();
        }
        return registry;
    }
    return {};
}

std::optional<QString> ProcessScanner::claudeTranscript(const QString& sessionId)
{
    if (sessionId.isEmpty() || sessionId.contains(u'/'))
        return std::nullopt; // an id from another process's arguments never becomes a path part
    if (const auto it = m_transcriptCache.constFind(sessionId); it != m_transcriptCache.constEnd() && QFile::exists(*it))
        return *it;
    const QString fileName = sessionId + QStringLiteral(".jsonl");
    for (const QString& dir : Paths::claudeDirs()) {
        const QString projects = dir + QStringLiteral("/projects");
        for (const QString& entry : QDir(projects).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted)) {
            const QString path = projects + u'/' + entry + u'/' + fileName;
            if (QFileInfo(path).isFile()) {
                m_transcriptCache.insert(sessionId, path);
                return path;
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> ProcessScanner::newestClaudeTranscriptSince(const QString& cwd, const QDateTime& since,
                                                                   const QSet<QString>& taken)
{
    for (const QString& dir : Paths::claudeDirs()) {
        const QDir folder(dir + QStringLiteral("/projects/") + claudeProject(cwd));
        std::optional<QFileInfo> newest;
        for (const QFileInfo& info : folder.entryInfoList(QDir::Files, QDir::Unsorted)) {
            if (info.suffix() != QLatin1String("jsonl") || !info.lastModified().isValid()
                || taken.contains(info.filePath()) || (since.isValid() && info.lastModified() < since))
                continue;
            if (!newest || info.lastModified() > newest->lastModified())
                newest = info;
        }
        if (newest)
            return newest->filePath();
    }
    return std::nullopt;
}

std::optional<QString> ProcessScanner::newestClaudeTranscript(const QString& cwd, const QDateTime& now)
{
    const QString project = claudeProject(cwd);
    for (const QString& dir : Paths::claudeDirs()) {
        const QDir folder(dir + QStringLiteral("/projects/") + project);
        if (!folder.exists())
            continue;
        std::optional<QFileInfo> newest;
        for (const QFileInfo& info : folder.entryInfoList(QDir::Files, QDir::Unsorted)) {
            if (info.suffix() != QLatin1String("jsonl") || !info.lastModified().isValid())
                continue;
            if (!newest || info.lastModified() > newest->lastModified())
                newest = info;
        }
        if (newest && newest->lastModified().secsTo(now) < recentTranscript)
            return newest->filePath();
    }
    return std::nullopt;
}

std::pair<std::optional<ProcessScanner::Activity>, std::optional<QDateTime>> ProcessScanner::lastActivity(
    const QString& path, AgentKind kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    const bool cut = size > tailBytes;
    if (!file.seek(cut ? size - tailBytes : 0))
        return {};
    const QByteArray data = file.readAll();
    if (data.isEmpty() && size > 0)
        return {};
    QList<QByteArray> lines = nonEmptyLines(data);
    if (cut && !lines.isEmpty())
        lines.removeFirst(); // it may start in the middle of a line
    if (kind == AgentKind::codex)
        return codexLastActivity(lines);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const auto object = TranscriptLine::object(*it);
        if (!object)
            continue;
        const auto activity = claudeActivity(*object);
        if (!activity)
            continue;
        std::optional<QDateTime> at;
        if (const QJsonValue stamp = object->value(QLatin1String("timestamp")); stamp.isString())
            at = TranscriptLine::isoDate(stamp.toString());
        return {activity, at};
    }
    return {};
}

std::optional<ProcessScanner::Activity> ProcessScanner::claudeActivity(const QJsonObject& line)
{
    const QString type = line.value(QLatin1String("type")).toString();
    if (type != QLatin1String("user") && type != QLatin1String("assistant"))
        return std::nullopt;
    if (line.value(QLatin1String("isMeta")).toBool() || line.value(QLatin1String("isSidechain")).toBool())
        return std::nullopt;
    const QJsonValue message = line.value(QLatin1String("message"));
    if (!message.isObject())
        return std::nullopt;
    const QJsonValue content = message.toObject().value(QLatin1String("content"));
    QList<QJsonObject> blocks;
    if (content.isArray())
        for (const QJsonValue block : content.toArray())
            if (block.isObject())
                blocks.append(block.toObject());
    auto blockType = [](const QJsonObject& block) { return block.value(QLatin1String("type")).toString(); };
    auto hasBlock = [&](const char* kind) {
        return std::any_of(blocks.cbegin(), blocks.cend(), [&](const QJsonObject& b) { return blockType(b) == QLatin1String(kind); });
    };

    if (type == QLatin1String("assistant")) {
        for (auto it = blocks.crbegin(); it != blocks.crend(); ++it) {
            if (blockType(*it) != QLatin1String("tool_use"))
                continue;
            const QJsonValue name = it->value(QLatin1String("name"));
            const QString command = it->value(QLatin1String("input")).toObject().value(QLatin1String("command")).toString().simplified();
            if (name == QLatin1String("Bash") && !command.isEmpty())
                return Activity::calling(name.toString(), command);
            if (!name.isString())
                return Activity::tool(QStringLiteral("a tool"));
            return Activity::tool(name.toString(), shownCall(name.toString(), it->value(QLatin1String("input")).toObject()));
        }
        return Activity::of(hasBlock("text") ? Activity::Kind::replied : Activity::Kind::thinking);
    }

    QString text;
    if (content.isString()) {
        text = content.toString();
    } else {
        for (const QJsonObject& block : blocks)
            if (blockType(block) == QLatin1String("text")) {
                text = block.value(QLatin1String("text")).toString();
                break;
            }
    }
    if (text.contains(QLatin1String("[Request interrupted")))
        return Activity::of(Activity::Kind::interrupted);
    if (hasBlock("tool_result"))
        return Activity::of(Activity::Kind::thinking);
    text = text.trimmed();
    if (text.startsWith(QLatin1String("<local-command")) || text.startsWith(QLatin1String("<command-name>"))
        || text.startsWith(QLatin1String("Caveat:")))
        return std::nullopt;
    if (text.isEmpty())
        return std::nullopt;
    return Activity::of(Activity::Kind::thinking);
}

std::optional<ProcessScanner::Activity> ProcessScanner::codexActivity(const QJsonObject& line)
{
    const QJsonValue payloadValue = line.value(QLatin1String("payload"));
    if (!payloadValue.isObject())
        return std::nullopt;
    const QJsonObject payload = payloadValue.toObject();
    const QJsonValue typeValue = payload.value(QLatin1String("type"));
    if (!typeValue.isString())
        return std::nullopt;
    const QString type = typeValue.toString().toLower();
    if (type.contains(QLatin1String("approval"))) {
        const QJsonValue command = payload.value(QLatin1String("command"));
        if (command.isArray()) {
            QStringList words;
            for (const QJsonValue word : command.toArray())
                words.append(word.toString());
            return Activity::approval(words.join(u' '));
        }
        const QJsonValue reason = payload.value(QLatin1String("reason"));
        return Activity::approval(reason.isString() ? reason.toString() : QStringLiteral("a command"));
    }
    if (type == QLatin1String("task_complete") || type == QLatin1String("turn_complete"))
        return Activity::of(Activity::Kind::finished);
    if (type == QLatin1String("turn_aborted") || type.contains(QLatin1String("interrup")))
        return Activity::of(Activity::Kind::interrupted);
    if (codexTools.contains(type)) {
        const QJsonValue nameValue = payload.value(QLatin1String("name"));
        const QString name = nameValue.isString() ? nameValue.toString() : QStringLiteral("a command");
        // A call line comes before its output; when it is the last word, the output is still to come.
        if (type != QLatin1String("exec_command_begin"))
            if (const auto command = callCommand(payload))
                return Activity::calling(name, *command);
        return Activity::tool(name);
    }
    if (codexWorking.contains(type))
        return Activity::of(Activity::Kind::thinking);
    // The assistant's message; one that Codex marks as commentary between its calls ends nothing.
    if (type == QLatin1String("message") && payload.value(QLatin1String("role")) == QLatin1String("assistant")
        && payload.value(QLatin1String("phase")) != QLatin1String("commentary"))
        return Activity::of(Activity::Kind::replied);
    return std::nullopt;
}

std::optional<ProcessScanner::Activity> ProcessScanner::settleCall(const std::optional<Activity>& activity,
                                                                   const std::optional<QDateTime>& at, qint32 pid,
                                                                   qint32 server, const QString& cwd,
                                                                   const QDateTime& now)
{
    if (!activity || activity->kind != Activity::Kind::tool || !at || pid < 1)
        return activity;
    // A command's call is written as Codex asks; any other tool (an MCP tool, a patch) may be
    // at work for a moment before its output comes.
    if (!activity->call && at->msecsTo(now) < askQuietMs)
        return activity;
    // The kernel's start times are exact to the boot time's second: a child that started up to
    // two seconds before the call's line still counts as the call's command.
    const QDateTime since = at->addSecs(-2);
    const auto startedSince = [&](qint32 child) {
        const auto started = Processes::startTime(child);
        return !started || *started >= since;
    };
    for (const qint32 child : Processes::children(pid))
        if (startedSince(child))
            return activity; // the command (or something it started for the call) runs
    if (server > 0 && server != pid) {
        for (const qint32 child : Processes::children(server)) {
            if (!startedSince(child) || isHookRun(child))
                continue;
            const std::optional<QString> folder = Processes::cwd(child);
            if (cwd.isEmpty() || !folder || *folder == cwd || folder->startsWith(cwd + u'/'))
                return activity;
        }
    }
    return Activity::approval(activity->asked());
}

std::optional<ProcessScanner::Activity> ProcessScanner::settleClaudeCall(const std::optional<Activity>& activity,
                                                                         const std::optional<QDateTime>& at, qint32 pid,
                                                                         const QDateTime& now)
{
    if (!activity || activity->kind != Activity::Kind::tool || !at || pid < 1)
        return activity;
    // Any other tool may ask (a fetch, a read outside the project, an MCP tool): a call
    // without its result past the wait waits for the user, as a command nothing runs for.
    const bool command = activity->call.has_value();
    if (!command && claudeUnaskedTools.contains(activity->detail))
        return activity;
    if (at->msecsTo(now) < askQuietMs)
        return activity;
    // Start times are exact to the boot time's second, as for Codex's calls.
    if (command && startedBelowSince(pid, at->addSecs(-2)))
        return activity;
    return Activity::approval(activity->asked());
}

std::optional<ProcessScanner::Activity> ProcessScanner::settleClaude(const std::optional<Activity>& activity,
                                                                     const std::optional<QDateTime>& at, qint32 pid,
                                                                     std::optional<bool> asking, const QDateTime& now)
{
    if (!asking)
        return settleClaudeCall(activity, at, pid, now);
    if (!*asking || (activity && activity->kind == Activity::Kind::approval))
        return activity;
    if (activity && activity->kind == Activity::Kind::tool)
        return Activity::approval(activity->asked());
    return Activity::approval(QStringLiteral("a tool")); // asked before the call reached the transcript
}

std::optional<ProcessScanner::Activity> ProcessScanner::followClaudeStatus(const std::optional<Activity>& activity,
                                                                           const ClaudeRegistry& registry)
{
    using Kind = Activity::Kind;
    if (!registry.status)
        return activity;
    if (registry.asking == true)
        return activity && activity->kind == Kind::approval ? activity : Activity::approval(QStringLiteral("a tool"));
    const auto was = [&](std::initializer_list<Kind> kinds) {
        return activity && std::find(kinds.begin(), kinds.end(), activity->kind) != kinds.end();
    };
    if (*registry.status == QLatin1String("busy") && (!activity || was({Kind::approval, Kind::replied, Kind::finished, Kind::interrupted})))
        return Activity::of(Kind::thinking);
    if (*registry.status == QLatin1String("idle") && was({Kind::approval, Kind::tool, Kind::thinking}))
        return Activity::of(Kind::finished);
    return activity;
}

QString ProcessScanner::codexSessionId(const QString& rolloutPath)
{
    const QString name = QFileInfo(rolloutPath).completeBaseName();
    const QStringList parts = name.split(u'-', Qt::SkipEmptyParts);
    if (parts.size() > 4)
        return parts.mid(parts.size() - 5).join(u'-');
    return name;
}

std::optional<QString> ProcessScanner::codexCwd(const QString& rolloutPath)
{
    QFile file(rolloutPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = nonEmptyLines(file.read(headBytes));
    if (lines.isEmpty())
        return std::nullopt;
    const auto object = TranscriptLine::object(lines.first());
    if (!object)
        return std::nullopt;
    const QJsonValue payload = object->value(QLatin1String("payload"));
    if (payload.isObject() && payload.toObject().value(QLatin1String("cwd")).isString())
        return payload.toObject().value(QLatin1String("cwd")).toString();
    if (object->value(QLatin1String("cwd")).isString())
        return object->value(QLatin1String("cwd")).toString();
    return std::nullopt;
}

std::optional<QString> ProcessScanner::gitBranch(const QString& folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    QDir dir(folder);
    for (int level = 0; level < gitLevels; ++level) {
        const QFileInfo dotGit(dir.filePath(QStringLiteral(".git")));
        if (dotGit.exists()) {
            QString gitDir = dotGit.filePath();
            if (dotGit.isFile()) {
                QFile file(gitDir);
                if (file.open(QIODevice::ReadOnly)) {
                    const QString text = QString::fromUtf8(file.read(4096));
                    if (text.startsWith(QLatin1String("gitdir:")))
                        gitDir = dir.absoluteFilePath(text.mid(7).trimmed());
                }
            }
            QFile head(gitDir + QStringLiteral("/HEAD"));
            if (!head.open(QIODevice::ReadOnly))
                return std::nullopt;
            const QString ref = QString::fromUtf8(head.read(4096)).trimmed();
            if (ref.startsWith(QLatin1String("ref: refs/heads/")))
                return ref.mid(16);
            return ref.left(7);
        }
        if (!dir.cdUp())
            return std::nullopt;
    }
    return std::nullopt;
}
