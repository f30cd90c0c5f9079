/*
 * Works out which desktop the session runs on and how the app's keys get bound there. detect maps
 * the session's facts to a Desktop, current puts the shortcuts portal ahead of that, and the
 * advice, key cap and tip functions each turn the result into what the user reads. On GNOME,
 * addToGnome writes the binding itself by running the gsettings tool, and blocks its caller while
 * each command runs.
 */
#include "Platform/Keys/DesktopShortcut.h"

#include "Platform/GlobalKeys.h"
#include "Support/Paths.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace DesktopShortcut {

namespace {

constexpr char kSchema[] = "org.gnome.settings-daemon.plugins.media-keys";
// The path is fixed, so adding the binding again writes to the same entry instead of making
// another one.
constexpr char kPath[] = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/halvane-toggle/";

// gsettings' answer, or nullopt with the error in `error`.
std::optional<QString> gsettings(const QStringList& words, QString* error)
{
    QProcess tool;
    tool.start(QStringLiteral("gsettings"), words);
    // Each run can hold the caller for up to 5 seconds. A tool that can't start, takes too long,
    // crashes or exits with a non-zero code ends up here.
    if (!tool.waitForFinished(5000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *error = QString::fromUtf8(tool.readAllStandardError()).trimmed();
        // A tool that never started has written nothing to its error output, so QProcess's own
        // description is used.
        if (error->isEmpty())
            *error = tool.errorString();
        return std::nullopt;
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace

// X11 needs both the X11 notch and a session that isn't Wayland. An X11 notch inside a Wayland
// session can't grab keys for the whole desktop, so there the desktop's name decides.
Desktop detect(WaylandSession::Notch notch, bool waylandSession, const QByteArray& currentDesktop)
{
    if (notch == WaylandSession::Notch::X11 && !waylandSession)
        return Desktop::X11;
    // The value can hold several names: "ubuntu:GNOME" is split into "ubuntu" and "gnome", and the
    // second one matches. Names are compared whole and the first known one wins; an empty value
    // gives Other.
    const QByteArray desktop = currentDesktop.toLower();
    for (const QByteArray& name : desktop.split(':')) {
        if (name == "gnome")
            return Desktop::Gnome;
        if (name == "sway")
            return Desktop::Sway;
        if (name == "kde")
            return Desktop::Kde;
    }
    return Desktop::Other;
}

Desktop current()
{
    // This answer can change while the app runs: throughPortal holds only while the portal hasn't
    // refused the keys, and after that the detected desktop is returned. Ask again instead of
    // keeping the result.
    if (WaylandSession::isWaylandSession() && GlobalKeys::shared().throughPortal())
        return Desktop::Portal;
    return detect(WaylandSession::current(), WaylandSession::isWaylandSession(), qgetenv("XDG_CURRENT_DESKTOP"));
}

bool userBindsKeys()
{
    // The session is tested as well because detect can also return a named desktop or Other
    // outside Wayland, when the notch isn't the X11 one.
    const Desktop desktop = current();
    return WaylandSession::isWaylandSession() && desktop != Desktop::X11 && desktop != Desktop::Portal;
}

QString linkCommand(const QString& host)
{
    const QString self = Paths::executablePath();
    const QString byName = QStandardPaths::findExecutable(QStringLiteral("halvane"));
    // Symlinks are resolved on both sides, so a link in PATH that leads to this executable counts
    // as a match. If PATH finds a different copy, or none, the full path is used so that the
    // binding runs this one.
    const QString program = (!byName.isEmpty() && QFileInfo(byName).canonicalFilePath() == QFileInfo(self).canonicalFilePath())
        ? QStringLiteral("halvane")
        : self;
    return program + QStringLiteral(" halvane://") + host;
}

QString toggleCommand() { return linkCommand(QStringLiteral("toggle")); }

// Only Sway fills bindLine, as its config takes a line to paste, and only GNOME sets canAdd, the
// case that addToGnome serves.
Advice advice(Desktop desktop, const QString& command)
{
    const QString owned = QStringLiteral("On Wayland the desktop owns global keys: Halvane can't take these "
                                         "itself. ");
    switch (desktop) {
    case Desktop::X11:
        return {};
    case Desktop::Portal:
        return {QStringLiteral("These keys work through the desktop's global shortcuts: the desktop may ask you to "
                               "allow them, and its shortcut settings can change them."),
                {},
                false};
    case Desktop::Gnome:
        return {owned
                    + QStringLiteral("Add a shortcut in Settings › Keyboard › Custom Shortcuts that runs `%1`, or "
                                     "let Halvane add Ctrl+Alt+Space for you.")
                          .arg(command),
                {},
                true};
    case Desktop::Sway:
        return {owned + QStringLiteral("Add this line to sway's config and reload it:"),
                QStringLiteral("bindsym Ctrl+Alt+Space exec %1").arg(command), false};
    case Desktop::Kde:
        return {owned
                    + QStringLiteral("Add a shortcut in System Settings › Shortcuts › Custom Shortcuts that runs `%1`.")
                          .arg(command),
                {},
                false};
    case Desktop::Other:
        break;
    }
    return {owned + QStringLiteral("Bind a key in your desktop's shortcut settings to run `%1`.").arg(command), {}, false};
}

QString cycleAdvice(Desktop desktop, const QString& command)
{
    const QString how = QStringLiteral(": each press steps to an older item, and the item shown is pasted a moment "
                                       "after the last press.");
    switch (desktop) {
    case Desktop::X11:
        return {};
    case Desktop::Portal: // the trigger is bound with the other keys, and the steps rest as on any Wayland desktop
        return QStringLiteral("Press Super+Shift+V") + how;
    // Sway's config calls the Super key Mod4, so this line is spelled differently from the key
    // shown in the other texts.
    case Desktop::Sway:
        return QStringLiteral("On Wayland the desktop owns global keys. Add `bindsym Mod4+Shift+v exec %1` to "
                              "sway's config")
                   .arg(command)
            + how;
    case Desktop::Gnome:
    case Desktop::Kde:
    case Desktop::Other:
        break;
    }
    return QStringLiteral("On Wayland the desktop owns global keys. Bind Super+Shift+V to run `%1` in your "
                          "desktop's shortcut settings")
               .arg(command)
        + how;
}

// Gives caps in the same two cases in which DesktopOffers::keysTaken is true; a new Desktop value
// has to be placed in both.
QStringList cycleKeys(Desktop desktop)
{
    if (desktop == Desktop::X11 || desktop == Desktop::Portal)
        return {QStringLiteral("Super"), QStringLiteral("Shift"), QStringLiteral("V")};
    return {};
}

QString cycleTip(Desktop desktop)
{
    // Dividing by 1000.0 keeps the fraction: 800 ms reads as 0.8 s, where whole numbers would give
    // 0.
    const QString steps = QStringLiteral("the item shown is pasted %1 s after the last press")
                              .arg(QString::number(cycleSettleMs / 1000.0));
    switch (desktop) {
    case Desktop::X11:
        return QStringLiteral("Hold Super+Shift and tap V anywhere to step through history; release to paste");
    case Desktop::Portal:
        return QStringLiteral("Press Super+Shift+V anywhere to step through history; ") + steps;
    case Desktop::Gnome:
    case Desktop::Sway:
    case Desktop::Kde:
    case Desktop::Other:
        break;
    }
    return QStringLiteral("Not bound on this desktop until you bind a key to it (Settings › Clipboard says how); "
                          "then each press steps to an older item, and ")
        + steps;
}

QStringList parseList(const QString& printed)
{
    QStringList out;
    // Only text between single quotes is taken, so the type prefix in "@as []" needs no case of
    // its own and the result is an empty list.
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    for (auto it = quoted.globalMatch(printed); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// The paths /a/ and /b/ give ['/a/', '/b/'], and no paths give [], the text form gsettings reads
// for a list of strings.
QString printList(const QStringList& paths)
{
    QStringList quoted;
    for (const QString& p : paths)
        quoted << QLatin1Char('\'') + p + QLatin1Char('\'');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// GNOME keeps a list of binding paths and, under each path, that binding's own keys, so both are
// written. The list is read first because setting it replaces the whole value, and the user's
// other shortcuts have to stay in it. An error stops at that step, and what was written before it
// remains.
QString addToGnome(const QString& command)
{
    QString error;
    const QString schema = QString::fromLatin1(kSchema);
    const QString path = QString::fromLatin1(kPath);
    const auto list = gsettings({QStringLiteral("get"), schema, QStringLiteral("custom-keybindings")}, &error);
    if (!list)
        return error;
    QStringList paths = parseList(*list);
    // A path already in the list isn't added twice, but its name, command and keys are still
    // written below, so a changed command takes effect.
    if (!paths.contains(path)) {
        paths << path;
        if (!gsettings({QStringLiteral("set"), schema, QStringLiteral("custom-keybindings"), printList(paths)}, &error))
            return error;
    }
    // This schema has no fixed place of its own, so gsettings needs the path after the colon to
    // know which binding is meant.
    const QString binding = schema + QStringLiteral(".custom-keybinding:") + path;
    const QList<QPair<QString, QString>> keys{{QStringLiteral("name"), QStringLiteral("Halvane: open or close the notch")},
                                              {QStringLiteral("command"), command},
                                              {QStringLiteral("binding"), QStringLiteral("<Control><Alt>space")}};
    for (const auto& [key, value] : keys)
        if (!gsettings({QStringLiteral("set"), binding, key, value}, &error))
            return error;
    return {};
}

} // namespace DesktopShortcut
