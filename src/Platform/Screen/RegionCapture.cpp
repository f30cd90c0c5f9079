/*
 * Takes a picture of a screen region by asking the desktop portal first and external programs
 * after it. When the portal is absent or refuses, the session decides what follows: slurp and then
 * grim on Wayland, the first tool found on X11, or an answer saying what to install. The programs
 * run as QProcess children of the caller's context, so the work is asynchronous and ends with that
 * context. An empty answer to `done` means only that the attempt is over, be it by a capture, a
 * cancel or a tool's failure.
 */
#include "Platform/Screen/RegionCapture.h"

#include "Platform/Portal/PortalRequest.h"
#include "Platform/Wayland/WaylandSession.h"
#include "Support/Log.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace RegionCapture {

namespace {

// The exit code is ignored: a capture, a cancel and a failure all answer with nothing, and only
// the file the tool was told to write tells them apart.
void runTool(const Tool& tool, QObject* context, Done done)
{
    auto* process = new QProcess(context);
    process->setProgram(tool.program);
    process->setArguments(tool.arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, context, [process, done] {
        process->deleteLater();
        done(std::nullopt);
    });
    // QProcess doesn't emit `finished` for a program that never started, so this handler covers
    // that case alone. A crash is followed by `finished`, and answering here as well would run
    // `done` twice.
    QObject::connect(process, &QProcess::errorOccurred, context, [process, done](QProcess::ProcessError error) {
        // A tool that can't start ends the capture silently, as no region chosen does.
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            done(std::nullopt);
        }
    });
    process->start();
}

} // namespace

std::optional<Tool> toolCommand(const QString& name, const QString& path)
{
    if (name == QLatin1String("gnome-screenshot"))
        return Tool{name, {QStringLiteral("--area"), QStringLiteral("--file"), path}};
    if (name == QLatin1String("spectacle"))
        return Tool{name, {QStringLiteral("--region"), QStringLiteral("--background"), QStringLiteral("--nonotify"), QStringLiteral("--output"), path}};
    if (name == QLatin1String("maim"))
        return Tool{name, {QStringLiteral("--select"), QStringLiteral("--hidecursor"), path}};
    if (name == QLatin1String("scrot"))
        return Tool{name, {QStringLiteral("--select"), QStringLiteral("--silent"), path}};
    return std::nullopt;
}

std::optional<Tool> installedTool(const QString& path)
{
    // The order is the preference. Each name needs its own branch in toolCommand(), because the
    // code below relies on getting a command back.
    for (const char* name : {"gnome-screenshot", "spectacle", "maim", "scrot"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (program.isEmpty())
            continue;
        auto tool = toolCommand(QString::fromLatin1(name), path);
        // Starts the very file found above instead of searching for the bare name again.
        tool->program = program;
        return tool;
    }
    return std::nullopt;
}

// The last two flags count only on Wayland, where both must hold: (true, true, false), screencopy
// without the tools, gives None.
Fallback fallback(bool waylandSession, bool screencopy, bool grimAndSlurp)
{
    if (!waylandSession)
        return Fallback::X11Tools;
    return screencopy && grimAndSlurp ? Fallback::Grim : Fallback::None;
}

QString missingTools(bool waylandSession, bool screencopy)
{
    if (!waylandSession)
        return QStringLiteral("no screen capture tool is installed (gnome-screenshot, spectacle, maim or scrot)");
    if (screencopy)
        return QStringLiteral("the screen can't be captured: install grim and slurp, or a desktop portal with a "
                              "screenshot backend (xdg-desktop-portal-wlr)");
    return QStringLiteral("the screen can't be captured: this Wayland desktop lets apps capture only through its "
                          "desktop portal, and none answered (install xdg-desktop-portal and the desktop's backend)");
}

// The hint branches on the same flags in the same order as missingTools(), so the two must change
// together: (true, true) pairs "Install grim and slurp" with the sentence that names those tools.
Unavailable unavailable(bool waylandSession, bool screencopy)
{
    QString hint = !waylandSession ? QStringLiteral("Install maim or scrot")
        : screencopy               ? QStringLiteral("Install grim and slurp")
                                   : QStringLiteral("Install a desktop portal");
    return {std::move(hint), missingTools(waylandSession, screencopy)};
}

std::optional<QString> slurpRegion(const QString& answer)
{
    // Positions may be negative, as for an output left of the origin, but sizes may not, and the
    // anchors refuse any text around them. "-1920,0 800x600" with a trailing newline passes once
    // trimmed; an empty answer gives none.
    static const QRegularExpression form(QStringLiteral("^-?\\d+,-?\\d+ \\d+x\\d+$"));
    const QString region = answer.trimmed();
    if (!form.match(region).hasMatch())
        return std::nullopt;
    return region;
}

Fallback sessionFallback()
{
    const bool wayland = WaylandSession::isWaylandSession();
    // Returns early so that the compositor is asked for its protocols only on a Wayland session.
    if (!wayland)
        return Fallback::X11Tools;
    const bool tools = !QStandardPaths::findExecutable(QStringLiteral("grim")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("slurp")).isEmpty();
    return fallback(true, WaylandSession::offers("zwlr_screencopy_manager_v1"), tools);
}

void runForOutput(const QString& program, const QStringList& arguments, QObject* context,
                  std::function<void(std::optional<QByteArray>)> done)
{
    auto* process = new QProcess(context);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // A crash or a non-zero exit gives nothing, while a normal exit without output gives an empty
    // array, so callers can tell the two apart.
    QObject::connect(process, &QProcess::finished, context, [process, done](int code, QProcess::ExitStatus status) {
        // The deletion waits for the event loop, so the output can still be read below.
        process->deleteLater();
        const bool ok = status == QProcess::NormalExit && code == 0;
        done(ok ? std::optional<QByteArray>(process->readAllStandardOutput()) : std::nullopt);
    });
    QObject::connect(process, &QProcess::errorOccurred, context, [process, done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            done(std::nullopt);
        }
    });
    process->start();
}

namespace {

// Runs slurp and then grim on the region chosen, into `path`; `done` runs when grim finished or
// the user cancelled (slurp ends with an error when the user pressed Escape).
void grimRegion(const QString& path, QObject* context, Done done)
{
    runForOutput(QStringLiteral("slurp"), {}, context, [path, context, done](std::optional<QByteArray> answer) {
        const auto region = answer ? slurpRegion(QString::fromUtf8(*answer)) : std::nullopt;
        if (!region) {
            done(std::nullopt);
            return;
        }
        // The region stays one argument, inner space included, as no shell splits it. grim's own
        // result is dropped, so its failure ends just like a cancel.
        runForOutput(QStringLiteral("grim"), {QStringLiteral("-g"), *region, QStringLiteral("-t"), QStringLiteral("png"), path},
                     context, [done](std::optional<QByteArray>) { done(std::nullopt); });
    });
}

// Ends the capture with why nothing could take it; the caller's claim on the path is let go as
// for a cancel.
void endUnavailable(const Unavailable& why, QObject* context, Done done)
{
    Log::line(why.reason);
    // Queued, so `done` runs from the context's event loop and not inside this call, and is
    // dropped if the context is destroyed first.
    QMetaObject::invokeMethod(
        context, [why, done] { done(why); }, Qt::QueuedConnection);
}

void captureWithTools(const QString& path, QObject* context, Done done)
{
    switch (sessionFallback()) {
    case Fallback::Grim:
        grimRegion(path, context, std::move(done));
        return;
    case Fallback::None:
        // None has two causes, a compositor without screencopy or a missing tool, so the protocol
        // is asked about again to choose the right advice.
        endUnavailable(unavailable(true, WaylandSession::offers("zwlr_screencopy_manager_v1")), context, std::move(done));
        return;
    case Fallback::X11Tools:
        break;
    }
    if (const auto tool = installedTool(path)) {
        runTool(*tool, context, std::move(done));
        return;
    }
    // Only an X11 session gets here, where the second flag changes nothing.
    endUnavailable(unavailable(false, false), context, std::move(done));
}

} // namespace

void capture(const QString& path, QObject* context, Done done)
{
    if (!PortalRequest::present()) {
        captureWithTools(path, context, std::move(done));
        return;
    }
    PortalRequest::call(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"),
                        {{QStringLiteral("interactive"), true}}, context,
                        [path, context, done](uint code, const QVariantMap& results) {
                            // Many desktops run a portal without a screenshot backend, which
                            // refuses at once: anything but the user's cancel falls back to the
                            // installed tools, as if there were no portal.
                            if (code != 0 && code != 1) {
                                Log::line(QStringLiteral("the desktop portal took no screenshot (code %1): "
                                                         "trying the installed capture tools")
                                              .arg(code));
                                captureWithTools(path, context, done);
                                return;
                            }
                            const QString file = QUrl(results.value(QStringLiteral("uri")).toString()).toLocalFile();
                            if (code == 0 && !file.isEmpty()) {
                                // QFile::rename() refuses to overwrite, so whatever is at the path
                                // has to go first. This happens only once there is a new file, so
                                // a cancel leaves the old one alone.
                                QFile::remove(path);
                                // The copy is tried only when the rename failed, and the portal's
                                // file is removed only after a successful copy, so a failure of
                                // both keeps it.
                                if (!QFile::rename(file, path) && QFile::copy(file, path))
                                    QFile::remove(file);
                            }
                            done(std::nullopt);
                        });
}

} // namespace RegionCapture
