// The store's side of bringing a session forward: the host application of an agent process,
// and the jump to a session's editor, pane and terminal window.
#include "Agents/AgentStore.h"

#include "Agents/FocusRunner.h"
#include "Agents/ProcessMerge.h"
#include "Agents/ProcessScanner.h"
#include "Platform/Apps/AppIds.h"
#include "Platform/Apps/AppWindows.h"
#include "Platform/System/Processes.h"

#include <QPointer>

#include <algorithm>

const QHash<QString, QString>& AgentStore::terminalBundles()
{
    static const QHash<QString, QString> table{
        {"Apple_Terminal", "com.apple.Terminal"},
        {"iTerm.app", "com.googlecode.iterm2"},
        {"ghostty", "com.mitchellh.ghostty"},
        {"WarpTerminal", "dev.warp.Warp-Stable"},
        {"vscode", "com.microsoft.VSCode"},
        {"WezTerm", "com.github.wez.wezterm"},
        {"zed", "dev.zed.Zed"},
    };
    return table;
}

QString AgentStore::cursorBundle() { return QStringLiteral("com.todesktop.230313mzl4w4u92"); }

void AgentStore::setAppWindows(std::shared_ptr<AppWindows> apps) { m_apps = std::move(apps); }

void AgentStore::connectSystem(std::shared_ptr<AppWindows> apps)
{
    setAppWindows(std::move(apps));
    if (!m_scanner)
        m_scanner = new ProcessScanner(this);
    setProcessScan([this, scanner = m_scanner](ScanDone done) {
        // While no session follows a process, a scan that finds none changes nothing: it waits
        // for the next tick instead of waking the loop a second time.
        const bool mayHoldEmpty = std::none_of(m_dict.cbegin(), m_dict.cend(), [](const AgentSession& s) { return s.pid.has_value(); });
        scanner->scan([done = std::move(done)](const QList<ProcessScanner::Item>& items) { done([items](AgentStore& store) { ProcessMerge::merge(store, items); }); }, mayHoldEmpty);
    });
}

AgentStore::Host AgentStore::host(const QList<qint32>& ancestors, const std::optional<QString>& hint)
{
    if (!m_apps)
        return {};
    if (hint) {
        if (const auto windowId = AppWindows::x11Window(*hint)) {
            if (const auto window = m_apps->window(*windowId))
                return {hint, m_apps->applicationOf(*window).name};
        } else if (m_apps->isInstalled(*hint)) {
            const auto windows = m_apps->running(*hint);
            if (!windows.isEmpty())
                if (const auto name = m_apps->applicationOf(windows.first()).name)
                    return {hint, name};
            return {hint, m_apps->installedName(*hint)};
        }
    }
    for (const qint32 pid : ancestors) {
        if (const auto it = m_hostCache.constFind(pid); it != m_hostCache.constEnd()) {
            if (it->bundle)
                return *it;
            continue;
        }
        if (const auto app = m_apps->application(pid)) {
            const Host found{app->bundle, app->name};
            m_hostCache.insert(pid, found);
            return found;
        }
        m_hostCache.insert(pid, {});
    }
    return {};
}

void AgentStore::systemJump(const AgentSession& session)
{
    if (session.kind == AgentKind::cursor && !session.cwd.isEmpty() && m_apps && m_apps->isInstalled(cursorBundle())) {
        m_apps->openWith(cursorBundle(), session.cwd);
        return;
    }
    if (session.focus)
        // runs in the background while the window comes forward
        FocusRunner::focus(*session.focus, [store = QPointer<AgentStore>(this)] {
            if (store)
                emit store->cmuxDenied();
        });
    if (!m_apps)
        return;

    // The window the hook or the agent's environment named.
    if (session.bundleId)
        if (const auto id = AppWindows::x11Window(*session.bundleId))
            if (const auto window = m_apps->window(*id)) {
                m_apps->activate(window->id);
                return;
            }
    // The terminal the agent runs in, found by its process's ancestry.
    if (session.pid) {
        if (const auto info = Processes::info(*session.pid)) {
            const QList<qint32> ancestors = Processes::ancestors(info->parent);
            // A compositor that focuses a window by its process comes first; it may take up to a
            // second to answer: the UI doesn't wait for it.
            m_apps->bringForward(ancestors, this, [store = QPointer<AgentStore>(this), session, ancestors](bool brought) {
                if (store && !brought)
                    store->jumpByWindows(session, ancestors);
            });
            return;
        }
    }
    jumpByWindows(session, {});
}

void AgentStore::jumpByWindows(const AgentSession& session, const QList<qint32>& ancestors)
{
    if (!m_apps)
        return;
    if (const auto window = m_apps->firstWindowOf(ancestors)) {
        m_apps->activate(window->id);
        return;
    }
    QStringList candidates;
    if (session.bundleId && !AppWindows::x11Window(*session.bundleId))
        candidates.append(*session.bundleId);
    if (session.term && terminalBundles().contains(*session.term))
        candidates.append(terminalBundles().value(*session.term));
    for (const AppIds::App& app : AppIds::all())
        if (app.terminal)
            candidates.append(app.bundleId);
    for (const QString& bundle : candidates) {
        const auto windows = m_apps->running(bundle);
        if (!windows.isEmpty()) {
            m_apps->activate(windows.first().id);
            return;
        }
    }
}
