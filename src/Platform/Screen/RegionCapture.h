#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// An interactive capture of a screen region into a PNG at a path we choose: the desktop portal's
// Screenshot request (its file moved to our path); else, on a Wayland compositor, grim with the
// region chosen in slurp where the compositor lets clients copy the screen (wlr-screencopy), as
// the X11 tools see no Wayland window there; else, on X11, the first installed of
// gnome-screenshot, spectacle, maim and scrot. `done` runs once on the context's thread when the
// user finished or cancelled, or with why nothing could capture; the file exists only when a
// region was captured.
namespace RegionCapture {

// Why nothing on this session can capture, for the user: a few words for the notch and the whole
// sentence.
struct Unavailable {
    QString hint; // "Install grim and slurp"
    QString reason; // missingTools()
};
using Done = std::function<void(std::optional<Unavailable>)>;

struct Tool {
    QString program;
    QStringList arguments;
};

// The command line of a capture tool writing to `path`; none for a tool we don't know.
std::optional<Tool> toolCommand(const QString& name, const QString& path);
// The first installed capture tool, in the order above.
std::optional<Tool> installedTool(const QString& path);

// What captures once the portal didn't, on the session at hand.
enum class Fallback {
    Grim, // a Wayland compositor with screencopy, grim and slurp installed
    X11Tools, // an X11 session
    None, // a Wayland session where nothing can: missingTools() says what would help
};
Fallback fallback(bool waylandSession, bool screencopy, bool grimAndSlurp);
// The line that tells the user why nothing could capture, and what to install.
QString missingTools(bool waylandSession, bool screencopy);
// That line with its few words.
Unavailable unavailable(bool waylandSession, bool screencopy);

// slurp's answer ("x,y wxh"), checked before it goes to grim; none for anything else.
std::optional<QString> slurpRegion(const QString& answer);

// The fallback of the session this process runs in.
Fallback sessionFallback();

// Runs a program and gives its standard output, or nothing when it failed or couldn't start.
void runForOutput(const QString& program, const QStringList& arguments, QObject* context,
                  std::function<void(std::optional<QByteArray>)> done);

void capture(const QString& path, QObject* context, Done done);

} // namespace RegionCapture
