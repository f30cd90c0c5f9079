/*
 * Works out which application a process runs in. One path reads the process's environment and
 * gives an application identifier, and for cmux and Orca also what is needed to focus the exact
 * terminal. Its checks run in a fixed order (cmux, Orca, the macOS bundle variable, the X11
 * window) and the first that matches decides, so moving one changes the answer where several
 * variables are set. The other path ignores the environment and walks a process's ancestors,
 * looking for one that is an editor or a desktop application rather than a terminal.
 */
#include "Agents/ProcessScanner.h"

#include "Platform/Apps/AppIds.h"
#include "Platform/Apps/DesktopEntries.h"
#include "Platform/System/Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

const QString cmuxDefaultCli = QStringLiteral("/Applications/cmux.app/Contents/Resources/bin/cmux");
const QString cmuxDefaultBundle = QStringLiteral("com.cmuxterm.app");
const QString orcaDefaultBinDir = QStringLiteral("/Applications/Orca.app/Contents/Resources/bin");
constexpr int appAncestorLimit = 6;

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

QString value(const QHash<QString, QString>& env, const char* name) { return env.value(QLatin1String(name)); }

// The identifier in an application bundle's Info.plist, where such a bundle exists.
std::optional<QString> bundleIdentifier(const QString& bundle)
{
    QFile plist(bundle + QStringLiteral("/Contents/Info.plist"));
    if (!plist.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader xml(&plist);
    bool next = false;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        if (next)
            return xml.name() == QLatin1String("string") && !text.isEmpty() ? std::optional(text) : std::nullopt;
        next = xml.name() == QLatin1String("key") && text == QLatin1String("CFBundleIdentifier");
    }
    return std::nullopt;
}

} // namespace

std::pair<std::optional<QString>, std::optional<FocusTarget>> ProcessScanner::host(
    const QHash<QString, QString>& env, const std::optional<QString>& tty)
{
    if (env.isEmpty())
        return {};
    const QString workspace = value(env, "CMUX_WORKSPACE_ID");
    if (!workspace.isEmpty()) {
        const QString bundled = value(env, "CMUX_BUNDLED_CLI_PATH");
        // The bundled path is used only if it is an executable file; the fallback is checked again
        // below, so no focus target ever names a command that cannot run.
        const QString cli = env.contains(QStringLiteral("CMUX_BUNDLED_CLI_PATH")) && isExecutableFile(bundled)
            ? bundled
            : cmuxDefaultCli;
        std::optional<FocusTarget> focus;
        if (isExecutableFile(cli)) {
            // Presence decides, not content: a surface variable that is set but empty still wins
            // over the panel variable.
            std::optional<QString> surface;
            if (env.contains(QStringLiteral("CMUX_SURFACE_ID")))
                surface = value(env, "CMUX_SURFACE_ID");
            else if (env.contains(QStringLiteral("CMUX_PANEL_ID")))
                surface = value(env, "CMUX_PANEL_ID");
            focus = FocusTarget{FocusTarget::Cmux{cli, workspace, surface, tty}};
        }
        const QString bundle = env.contains(QStringLiteral("CMUX_BUNDLE_ID")) ? value(env, "CMUX_BUNDLE_ID")
                                                                              : cmuxDefaultBundle;
        // The identifier is returned even when no command was found; only the focus target is then
        // missing.
        return {bundle, focus};
    }
    // Either sign is enough to recognise Orca, but focusing needs the handle, so TERM_PROGRAM
    // alone gives no focus target.
    if (value(env, "TERM_PROGRAM") == QLatin1String("Orca") || env.contains(QStringLiteral("ORCA_TERMINAL_HANDLE"))) {
        const QString binDir = env.contains(QStringLiteral("ORCA_CLI_BIN_DIR")) ? value(env, "ORCA_CLI_BIN_DIR")
                                                                                : orcaDefaultBinDir;
        const QString cli = binDir + QStringLiteral("/orca");
        std::optional<FocusTarget> focus;
        if (env.contains(QStringLiteral("ORCA_TERMINAL_HANDLE")) && isExecutableFile(cli))
            focus = FocusTarget{FocusTarget::Orca{cli, value(env, "ORCA_TERMINAL_HANDLE")}};
        // Climbs from the command folder to the bundle:
        // /Applications/Orca.app/Contents/Resources/bin becomes /Applications/Orca.app after three
        // steps.
        QString bundle = binDir;
        for (int i = 0; i < 3; ++i)
            bundle = QFileInfo(bundle).path();
        return {bundleIdentifier(bundle), focus};
    }
    if (env.contains(QStringLiteral("__CFBundleIdentifier")))
        return {value(env, "__CFBundleIdentifier"), std::nullopt};
    // X terminals name their window; the hook script reports the same "x11:" form.
    const QString window = value(env, "WINDOWID").trimmed();
    if (!window.isEmpty())
        return {QStringLiteral("x11:") + window, std::nullopt};
    return {};
}

bool ProcessScanner::hasAppAncestor(const QList<qint32>& ancestors)
{
    // An ancestor whose path can't be read still uses up one of the places under the limit.
    for (qsizetype i = 0; i < ancestors.size() && i < appAncestorLimit; ++i) {
        const QString exe = Processes::executablePath(ancestors.at(i));
        if (exe.isEmpty())
            continue;
        if (const auto app = AppIds::forExecutable(exe.section(u'/', -1))) {
            // The editor test comes first, so an application marked as both editor and terminal
            // counts.
            if (app->editor)
                return true;
            // A plain terminal is no answer in itself; the walk goes on to its parent without
            // asking the desktop entries.
            if (app->terminal)
                continue;
        }
        if (const auto entry = DesktopEntries::forExecutable(exe); entry && !entry->terminal) {
            const auto app = AppIds::forWindowClass(entry->wmClass, entry->id);
            // The entry may reveal a terminal that the executable's name did not, so the window
            // class is checked before the ancestor counts.
            if (!app || !app->terminal || app->editor)
                return true;
        }
    }
    return false;
}
