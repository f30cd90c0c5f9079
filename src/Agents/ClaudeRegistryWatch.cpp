/*
 * Keeps the Claude items of the last scan and folds later registry changes into the store. Each
 * scan replaces the items, and a change in a watched file or folder has them all read again. Both
 * paths end by rebuilding the watches, so files that came or went since are picked up. The store
 * is published once per pass, and only when a merge reported a change.
 */
#include "Agents/ClaudeRegistryWatch.h"

#include "Agents/AgentStore.h"
#include "Agents/ProcessMerge.h"
#include "Support/FolderWatch.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFileInfo>

ClaudeRegistryWatch::ClaudeRegistryWatch(AgentStore& store)
    : QObject(&store)
    , m_store(store)
    , m_watcher(new PathWatcher(this))
{
    // Claude Code writes a registry anew (a new file in the folder) or in place (the file).
    connect(m_watcher, &PathWatcher::directoryChanged, this, [this] { follow(); });
    connect(m_watcher, &PathWatcher::fileChanged, this, [this] { follow(); });
}

void ClaudeRegistryWatch::scanned(const QList<ProcessScanner::Item>& items)
{
    m_items.clear();
    for (const ProcessScanner::Item& item : items)
        if (item.kind == AgentKind::claude && item.registry.status && item.sessionId)
            m_items.append(item);
    watch();
}

void ClaudeRegistryWatch::follow(const QDateTime& now)
{
    bool changed = false;
    // The items are changed in place, so the next pass compares with what this one read. The merge
    // stands before "|| changed" because the other order would skip it for every item after the
    // first change.
    for (ProcessScanner::Item& item : m_items)
        if (ProcessScanner::rereadClaudeRegistry(item, now))
            changed = ProcessMerge::follow(m_store, item, now) || changed;
    if (changed)
        m_store.publish();
    watch();
}

void ClaudeRegistryWatch::watch()
{
    QStringList folders, files;
    // With no items both lists stay empty, so everything watched so far is dropped below.
    if (!m_items.isEmpty()) {
        for (const QString& dir : Paths::claudeDirs()) {
            const QString sessions = dir + QStringLiteral("/sessions");
            if (!QDir(sessions).exists())
                continue;
            folders.append(sessions);
            for (const ProcessScanner::Item& item : std::as_const(m_items)) {
                const QString file = sessions + u'/' + QString::number(item.pid) + QStringLiteral(".json");
                if (QFileInfo::exists(file))
                    files.append(file);
            }
        }
    }
    // A file written anew is another file than the one watched: each is watched afresh.
    if (const QStringList watchedFiles = m_watcher->files(); !watchedFiles.isEmpty())
        m_watcher->removePaths(watchedFiles);
    QStringList gone;
    // Only folders no longer wanted are removed. The others stay watched without a gap, unlike the
    // files, which are taken out and added again on each call.
    for (const QString& folder : m_watcher->directories())
        if (!folders.contains(folder))
            gone.append(folder);
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    QStringList added = files;
    const QStringList watchedFolders = m_watcher->directories();
    for (const QString& folder : std::as_const(folders))
        if (!watchedFolders.contains(folder))
            added.append(folder);
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}
