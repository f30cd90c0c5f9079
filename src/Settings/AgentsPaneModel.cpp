/*
 * Shows for each coding agent whether its hooks or plugin are installed, and connects, updates or
 * disconnects it. The rows are derived from the installed state by read(), which runs at the
 * start, after a successful action and shortly after a watched file or folder changes. The label
 * on a row's button is also the command: act() looks it up in the current rows and chooses the
 * installer call by it. The cmux password takes a separate path, loaded and saved through
 * background jobs so that the keyring doesn't hold up the page.
 */
#include "Settings/AgentsPaneModel.h"

#include "Agents/AgentSetup.h"
#include "Agents/Hooks/HookInstaller.h"
#include "Agents/Hooks/OpenCodePlugin.h"
#include "Support/WorkPool.h"
#include "Settings/PaneSecrets.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Support/Settings/AgentSettings.h"

#include <QFileInfo>
#include "Support/FolderWatch.h"
#include <QStandardPaths>
#include <QTimer>

namespace {

using Tone = SettingsColor::Tone;

AgentRow row(const QString& kind, const QString& title, const QString& subtitle, const QString& status, Tone tone,
             const QString& button)
{
    return AgentRow{kind, title, subtitle, status, tone, button};
}

// An empty string stands for success, which is how act() tells the outcomes apart.
QString errorOf(const Result<void>& result) { return result ? QString() : result.error().message; }

} // namespace

AgentsPaneModel::AgentsPaneModel(AgentSetup& setup, Defaults& defaults, PaneSecrets& secrets, QObject* parent)
    : QObject(parent)
    , m_setup(setup)
    , m_defaults(defaults)
    , m_secrets(secrets)
    , m_answerFromNotch(defaults.get(Settings::answerFromNotch))
{
    m_defaults.follow(Settings::answerFromNotch, this, [this] {
        const bool on = m_defaults.get(Settings::answerFromNotch);
        // The cached value filters out notifications that change nothing, so the marker is written
        // and the signal sent only on a real switch.
        if (on == m_answerFromNotch)
            return;
        m_answerFromNotch = on;
        // The hook script reads the marker file, not the settings.
        Paths::setAnswerFromNotch(on);
        emit answerFromNotchChanged();
    });
    read();
    watchFiles();

    // The job captures this pointer and not the pane, so it touches no member of the pane while it
    // runs; the secrets object has to outlive it.
    PaneSecrets* keyring = &m_secrets;
    WorkPool::inBackground(
        this, [keyring] { return keyring->cmuxPassword(); },
        [this](const std::optional<QString>& stored) {
            // What the user typed or saved meanwhile stays.
            if (m_cmuxTouched || !stored || stored->isEmpty())
                return;
            // Reached only with a non-empty stored password; a failed or empty lookup leaves the
            // field as it is.
            m_cmuxPassword = *stored;
            emit cmuxPasswordChanged();
        });
}

bool AgentsPaneModel::cmuxFound() const { return !QStandardPaths::findExecutable(QStringLiteral("cmux")).isEmpty(); }

// Only writes the setting. The follower set up in the constructor then updates the cached value,
// the marker file and the signal, so a change made elsewhere takes the same path.
void AgentsPaneModel::setAnswerFromNotch(bool on) { m_defaults.set(Settings::answerFromNotch, on); }

// Can be called again and again: the watcher and timer are made once, and later calls add just the
// paths not yet watched. It runs after each delayed read to pick up files and folders that have
// appeared since.
void AgentsPaneModel::watchFiles()
{
    if (!m_watcher) {
        m_watcher = new PathWatcher(this);
        // A write is often a burst (a temporary file, its rename, a backup): one read after it.
        m_reread = new QTimer(this);
        m_reread->setSingleShot(true);
        // Each change starts the wait anew: events at 0, 100 and 200 ms give a single read at
        // about 350 ms.
        m_reread->setInterval(150);
        connect(m_reread, &QTimer::timeout, this, [this] {
            read();
            watchFiles();
        });
        // The overload without arguments is chosen so that the signal's path is dropped and the
        // interval set above applies.
        connect(m_watcher, &PathWatcher::directoryChanged, m_reread, qOverload<>(&QTimer::start));
        connect(m_watcher, &PathWatcher::fileChanged, m_reread, qOverload<>(&QTimer::start));
    }
    // The folders, as the installers replace the files by renaming new ones over them.
    const QStringList folders{
        QFileInfo(Paths::claudeSettings()).absolutePath(),
        Paths::codexHome(),
        QFileInfo(HookInstaller::cursorHooksPath()).absolutePath(),
        OpenCodePlugin::configDir(),
        OpenCodePlugin::pluginDir(),
    };
    // A snapshot from before the additions below; the test for home further down relies on it as
    // well.
    const QStringList watched = m_watcher->directories();
    bool missing = false;
    for (const QString& folder : folders) {
        if (!QFileInfo(folder).isDir())
            missing = true;
        else if (!watched.contains(folder))
            m_watcher->addPath(folder);
    }
    // The files too: an editor or a tool may write one in place.
    const QStringList files{Paths::claudeSettings(), Paths::codexConfig(), Paths::codexHome() + QStringLiteral("/hooks.json"),
                            HookInstaller::cursorHooksPath(), OpenCodePlugin::pluginFile()};
    const QStringList watchedFiles = m_watcher->files();
    for (const QString& file : files)
        if (!watchedFiles.contains(file) && QFileInfo(file).isFile())
            m_watcher->addPath(file);
    // Home only while an agent's folder is still to come.
    if (missing != watched.contains(Paths::home())) {
        if (missing)
            m_watcher->addPath(Paths::home());
        else
            m_watcher->removePath(Paths::home());
    }
}

// Builds all rows anew. The labels "Update" and "Disconnect" are compared literally in act(), and
// any other label there means install, so a renamed button needs the same change in both places.
void AgentsPaneModel::read()
{
    QList<AgentRow> rows;
    const QString claude = QStringLiteral("Claude Code");
    const QString claudeSub = QStringLiteral("Hooks in ~/.claude/settings.json");
    if (!m_setup.claudeHooks())
        rows << row("claude", claude, claudeSub, "Not connected", Tone::Neutral, "Connect");
    else if (m_setup.claudeNeedsUpgrade())
        rows << row("claude", claude, claudeSub, "Update needed", Tone::Amber, "Update");
    else
        rows << row("claude", claude, claudeSub, "Connected", Tone::Green, "Disconnect");

    // The outdated case must be tested before the plain "installed" one, which would match it too
    // and show it as connected. A status other than "installed" or "conflict" counts as not
    // connected.
    const QString codex = m_setup.codexStatus();
    const QString codexSub = QStringLiteral("notify and hooks in ~/.codex");
    // The notify command alone, or hooks an older version wrote with timeouts Codex warns about.
    if (codex == QLatin1String("installed") && (!HookInstaller::codexHooksInstalled() || HookInstaller::codexHooksNeedUpdate()))
        rows << row("codex", "Codex", codexSub, "Update needed", Tone::Amber, "Update");
    else if (codex == QLatin1String("installed"))
        rows << row("codex", "Codex", codexSub, "Connected", Tone::Green, "Disconnect");
    else if (codex == QLatin1String("conflict"))
        rows << row("codex", "Codex", codexSub, "Has its own notify", Tone::Amber, "Chain");
    else
        rows << row("codex", "Codex", codexSub, "Not connected", Tone::Neutral, "Connect");

    // Unlike Claude Code and Codex, which are always listed, this row appears only if the plugin
    // is installed or the agent's folder exists.
    const bool openCode = m_setup.openCodeInstalled();
    if (openCode || m_setup.openCodeFolderExists()) {
        const QString sub = QStringLiteral("Plugin in ~/.config/opencode/plugins");
        rows << (openCode ? row("opencode", "OpenCode", sub, "Plugin installed", Tone::Green, "Disconnect")
                          : row("opencode", "OpenCode", sub, "Not connected", Tone::Neutral, "Connect"));
    }

    const bool cursor = HookInstaller::cursorInstalled();
    if (cursor || HookInstaller::cursorAvailable()) {
        const QString sub = QStringLiteral("Cursor's own agent · hooks in ~/.cursor/hooks.json");
        rows << (cursor ? row("cursor", "Cursor", sub, "Connected", Tone::Green, "Disconnect")
                        : row("cursor", "Cursor", sub, "Not connected", Tone::Neutral, "Connect"));
    }

    // Most re-reads find nothing new; comparing first spares the page a rebuild of its list.
    if (rows != m_rows) {
        m_rows = rows;
        emit rowsChanged();
    }
}

void AgentsPaneModel::act(const QString& kind)
{
    // A kind without a row at present, such as an agent that has since vanished from the list, is
    // ignored.
    auto current = std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const AgentRow& r) { return r.kind == kind; });
    if (current == m_rows.cend())
        return;
    // Copied, because read() below may replace m_rows and leave the iterator dangling.
    const QString button = current->button;
    // Asked before the action, since uninstalling ends the chain and the toast still has to know
    // whether there was one.
    const bool chained = kind == QLatin1String("codex") && HookInstaller::codexChained();
    QString error;
    if (kind == QLatin1String("claude")) {
        error = button == QLatin1String("Update")   ? m_setup.upgradeClaude()
            : button == QLatin1String("Disconnect") ? errorOf(HookInstaller::uninstallClaude())
                                                    : m_setup.installClaude();
    } else if (kind == QLatin1String("codex")) {
        // "Connect", "Update" and "Chain" all run the same install; only "Disconnect" differs.
        error = button == QLatin1String("Disconnect") ? errorOf(HookInstaller::uninstallCodex()) : m_setup.installCodex();
    } else if (kind == QLatin1String("opencode")) {
        error = button == QLatin1String("Disconnect") ? errorOf(OpenCodePlugin::uninstall()) : m_setup.installOpenCode();
    } else if (kind == QLatin1String("cursor")) {
        error = errorOf(button == QLatin1String("Disconnect") ? HookInstaller::uninstallCursor()
                                                              : HookInstaller::installCursor());
    }
    if (!error.isEmpty()) {
        emit toast(error);
        return;
    }
    // The rows are brought up to date before the toast, without waiting for the file watcher.
    read();
    emit toast(connectedToast(kind, chained));
}

// The toast tells the state the files are in now, whichever action ran.
QString AgentsPaneModel::connectedToast(const QString& kind, bool chained) const
{
    if (kind == QLatin1String("claude"))
        return m_setup.claudeHooks()
            ? QStringLiteral("Claude Code connected. New and restarted sessions report to the notch.")
            : QStringLiteral("Claude Code disconnected.");
    if (kind == QLatin1String("codex")) {
        // After a disconnect the status is no longer "installed", so the code falls through to the
        // chained question below.
        if (m_setup.codexStatus() == QLatin1String("installed"))
            return (HookInstaller::codexChained() ? QStringLiteral("Codex connected (your existing notify command still runs). ")
                                                  : QStringLiteral("Codex connected. "))
                + HookInstaller::codexTrustNote;
        // Only a chain held a notify line of the user's to give back.
        return chained ? QStringLiteral("Codex disconnected; your original notify line is restored.")
                       : QStringLiteral("Codex disconnected.");
    }
    if (kind == QLatin1String("opencode"))
        return m_setup.openCodeInstalled()
            ? QStringLiteral("OpenCode plugin installed. Restart OpenCode sessions to load it.")
            : QStringLiteral("OpenCode plugin removed.");
    // What remains is Cursor, as act() lets through only kinds that have a row.
    return HookInstaller::cursorInstalled()
        ? QStringLiteral("Cursor connected. Its agent now reports to the notch (restart Cursor if it doesn't).")
        : QStringLiteral("Cursor disconnected.");
}

void AgentsPaneModel::saveCmux(const QString& password)
{
    // Set before anything else, so that the constructor's keyring lookup, if it ends later, can't
    // overwrite this password.
    m_cmuxTouched = true;
    if (m_cmuxPassword != password) {
        m_cmuxPassword = password;
        emit cmuxPasswordChanged();
    }
    PaneSecrets* keyring = &m_secrets;
    WorkPool::inBackground(
        this, [keyring, password] { return keyring->setCmuxPassword(password); },
        [this, removing = password.isEmpty()](bool ok) {
            if (removing)
                emit toast(ok ? QStringLiteral("cmux password removed.")
                              : QStringLiteral("Couldn't remove the cmux password from your keyring."));
            else
                emit toast(ok ? QStringLiteral("cmux password saved to your keyring.")
                              : QStringLiteral("Couldn't save the cmux password to your keyring."));
        });
}
