/*
 * Brings an agent's pane to the front by running its multiplexer's command-line tool, one command
 * after another. The focus call moves the work to a pool thread, where the password is looked up,
 * the steps are planned and each is run until one fails. Planning for cmux can itself run the
 * tool, to find where a tty is now. Every run blocks its thread until the tool ends or its time is
 * up, so this work doesn't belong on the main thread.
 */
#include "Agents/FocusRunner.h"

#include "Platform/Secrets/Keychain.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"
#include "Support/WorkPool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QProcess>
#include <QStringDecoder>
#include <QThreadPool>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int timeoutMs = 4000;
constexpr int pollMs = 20;
constexpr qsizetype outputCap = 1 << 20;
const QString passwordAccount = QStringLiteral("cmux-socket-password");

// One invalid byte makes the whole result empty, so the callers then find neither a tree nor an
// error message in it.
QString decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

// A string "ref" wins over "id". An "id" that isn't a string gives an empty result, which
// cmuxPlace treats as no id.
QString idOf(const QJsonObject& object)
{
    if (object.value(QLatin1String("ref")).isString())
        return object.value(QLatin1String("ref")).toString();
    return object.value(QLatin1String("id")).toString();
}

QJsonArray arrayOf(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)).toArray(); }

// Reads everything waiting even when the cap is reached: the surplus is thrown away, so a
// talkative tool neither fills the buffer nor blocks on a full pipe.
void readCapped(QProcess& process, QByteArray& out)
{
    const QByteArray chunk = process.readAll();
    if (out.size() < outputCap)
        out.append(chunk.left(outputCap - out.size()));
}

void stopGroup(QProcess& process)
{
    // Taken first, because the process id reads 0 once the process has ended. The checks for a
    // positive id matter: kill with 0 would signal our own process group.
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGTERM);
    // The tool gets a second to end by itself after SIGTERM before the group is killed. The last
    // wait collects the ended process before its QProcess goes.
    if (!process.waitForFinished(1000) && pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    process.waitForFinished(1000);
}

} // namespace

QString FocusRunner::describe(const FocusTarget& target)
{
    if (const auto* cmux = std::get_if<FocusTarget::Cmux>(&target.pane))
        return QStringLiteral("cmux(cli: %1, workspace: %2, surface: %3, tty: %4)")
            .arg(cmux->cli, cmux->workspace, cmux->surface.value_or(QStringLiteral("nil")),
                 cmux->tty.value_or(QStringLiteral("nil")));
    const auto& orca = std::get<FocusTarget::Orca>(target.pane);
    return QStringLiteral("orca(cli: %1, terminal: %2)").arg(orca.cli, orca.terminal);
}

bool FocusRunner::isTrustedTool(const QString& path)
{
    if (!QFileInfo(path).isAbsolute())
        return false;
    const uid_t me = ::getuid();
    auto safe = [me](const QString& entry) {
        struct stat st { };
        if (::stat(QFile::encodeName(entry).constData(), &st) != 0)
            return false;
        // The owner must be root or us, with no write bit for group or others: mode 0755 passes,
        // 0775 doesn't.
        return (st.st_uid == 0 || st.st_uid == me) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    };
    // Links are resolved first, so the checks apply to the real file and its real folders. A path
    // that doesn't exist resolves to an empty string and is refused.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile() || !safe(resolved))
        return false;
    QDir dir = QFileInfo(resolved).dir();
    // Climbs from the file's folder to the root: for /opt/tool/cmux it checks /opt/tool, /opt and
    // /. One folder that fails the check refuses the tool.
    while (true) {
        if (!safe(dir.absolutePath()))
            return false;
        if (dir.isRoot() || !dir.cdUp())
            return true;
    }
}

FocusRunner::Outcome FocusRunner::run(const QString& executable, const QStringList& arguments,
                                      const std::optional<QString>& password)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), Paths::home());
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin"));
    env.insert(QStringLiteral("CMUX_QUIET"), QStringLiteral("1"));
    if (password && !password->isEmpty())
        env.insert(QStringLiteral("CMUX_SOCKET_PASSWORD"), *password);

    QProcess process;
    process.setProcessEnvironment(env);
    // With both channels merged, a refusal printed as an error reaches the output that perform
    // searches.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setInputChannelMode(QProcess::ManagedInputChannel);
    process.setChildProcessModifier([] { ::setpgid(0, 0); }); // so a time-out stops the whole group
    QElapsedTimer clock;
    // Started before the process, so a slow start uses up part of the same 4 seconds.
    clock.start();
    process.start(executable, arguments);
    if (!process.waitForStarted(timeoutMs))
        return {};
    // The tool sees the end of its input at once instead of waiting for some until the time-out.
    process.closeWriteChannel();
    QByteArray output;
    while (process.state() != QProcess::NotRunning) {
        if (clock.elapsed() >= timeoutMs) {
            stopGroup(process);
            return {};
        }
        // Waiting also moves the process's output and state along, as no event loop does it here.
        // The short wait lets the loop check the clock about every 20 ms.
        process.waitForFinished(pollMs);
        readCapped(process, output);
    }
    readCapped(process, output);
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return {ok, decodeUtf8(output)};
}

std::optional<FocusRunner::CmuxPlace> FocusRunner::cmuxPlace(const QString& treeOutput, const QString& tty)
{
    // Errors share the output, so text before the first brace is skipped. Text after the object
    // still makes the parse fail, which counts as no place.
    const qsizetype brace = treeOutput.indexOf(u'{');
    if (brace < 0)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(treeOutput.mid(brace).toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    for (const QJsonValue windowValue : arrayOf(doc.object(), "windows")) {
        const QJsonObject window = windowValue.toObject();
        for (const QJsonValue workspaceValue : arrayOf(window, "workspaces")) {
            const QJsonObject workspace = workspaceValue.toObject();
            for (const QJsonValue paneValue : arrayOf(workspace, "panes")) {
                for (const QJsonValue surfaceValue : arrayOf(paneValue.toObject(), "surfaces")) {
                    const QJsonObject surface = surfaceValue.toObject();
                    if (!surface.value(QLatin1String("tty")).isString()
                        || surface.value(QLatin1String("tty")).toString() != tty)
                        continue;
                    const QString workspaceId = idOf(workspace);
                    const QString surfaceId = idOf(surface);
                    // A surface that can't be addressed is passed over and the search goes on. A
                    // missing window id is allowed: the place then has no window.
                    if (workspaceId.isEmpty() || surfaceId.isEmpty())
                        continue;
                    const QString windowId = idOf(window);
                    return CmuxPlace{windowId.isEmpty() ? std::nullopt : std::optional(windowId), workspaceId,
                                     surfaceId};
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<FocusRunner::CmuxPlace> FocusRunner::cmuxLocate(const QString& cli, const QString& tty,
                                                              const std::optional<QString>& password)
{
    const Outcome tree = run(cli, {"tree", "--all", "--json"}, password);
    if (!tree.ok)
        return std::nullopt;
    return cmuxPlace(tree.output, tty);
}

QList<FocusRunner::Step> FocusRunner::plan(const FocusTarget& target, const std::optional<QString>& password)
{
    if (const auto* orca = std::get_if<FocusTarget::Orca>(&target.pane))
        return {{orca->cli, {"terminal", "switch", "--terminal", orca->terminal}}};
    const auto& cmux = std::get<FocusTarget::Cmux>(target.pane);
    // Where the tree shows the tty now goes before the ids stored in the target. Those serve when
    // there is no tty, the tree command fails or no usable surface has that tty.
    if (cmux.tty) {
        if (const auto place = cmuxLocate(cmux.cli, *cmux.tty, password)) {
            const QStringList onWindow = place->window ? QStringList{"--window", *place->window} : QStringList{};
            QList<Step> steps;
            // From the outside in: window, workspace, then panel. Without a window id the first
            // step and the "--window" arguments are left out.
            if (place->window)
                steps.append({cmux.cli, {"focus-window", "--window", *place->window}});
            steps.append({cmux.cli, QStringList{"workspace", "select", "--workspace", place->workspace} + onWindow});
            steps.append({cmux.cli, QStringList{"focus-panel", "--panel", place->surface, "--workspace", place->workspace} + onWindow});
            return steps;
        }
    }
    QList<Step> steps{{cmux.cli, {"workspace", "select", "--workspace", cmux.workspace}}};
    if (cmux.surface)
        steps.append({cmux.cli, {"focus-panel", "--panel", *cmux.surface, "--workspace", cmux.workspace}});
    return steps;
}

QStringList FocusRunner::perform(const FocusTarget& target, const Denied& onCmuxDenied)
{
    const auto* cmux = std::get_if<FocusTarget::Cmux>(&target.pane);
    std::optional<QString> password;
    // Read only for a cmux tool that passes the check. Any other tool still runs, but without the
    // password.
    if (cmux && isTrustedTool(cmux->cli))
        password = Keychain::get(passwordAccount);
    QStringList log{QStringLiteral("target: ") + describe(target)};
    for (const Step& step : plan(target, password)) {
        const Outcome outcome = run(step.first, step.second, password);
        // The line holds the tool's name and arguments. The password travels in the environment,
        // so it isn't logged.
        log.append((outcome.ok ? QStringLiteral("ok  ") : QStringLiteral("FAIL")) + u' '
                   + QFileInfo(step.first).fileName() + u' ' + step.second.join(u' '));
        if (!outcome.ok) {
            if (cmux && outcome.output.contains(QLatin1String("Access denied")))
                if (QCoreApplication* app = QCoreApplication::instance())
                    if (onCmuxDenied)
                        QMetaObject::invokeMethod(app, onCmuxDenied, Qt::QueuedConnection);
            break;
        }
    }
    debugLog(log);
    return log;
}

void FocusRunner::focus(const FocusTarget& target, Denied onCmuxDenied)
{
    // The target and callback are captured by value, as the caller's may be gone when the pool
    // gets to them.
    WorkPool::shared()->start([target, onCmuxDenied] { perform(target, onCmuxDenied); });
}

void FocusRunner::debugLog(const QStringList& lines)
{
    // The log is written only while a "debug-agents" entry exists in the root folder, and each
    // write replaces the one before.
    if (!QFile::exists(Paths::root() + QStringLiteral("/debug-agents")))
        return;
    AtomicFile::write(Paths::root() + QStringLiteral("/debug-focus.txt"), lines.join(u'\n').toUtf8());
}
