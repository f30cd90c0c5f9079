#pragma once

#include "Agents/ProcessScanner.h"

#include <QDateTime>
#include <QList>
#include <QObject>

class AgentStore;
class PathWatcher;

// Follows Claude Code's session registries between process scans. A scan can be held up for
// many seconds (a long transcript read on a loaded machine), while Claude Code writes whether it
// asks to its registry at once: the registries of the sessions the last scan found are watched,
// and a status written since shows in the row as soon as it is written (and at the store's tick
// at the latest, where the file system tells nothing). Main thread.
class ClaudeRegistryWatch final : public QObject {
    Q_OBJECT
public:
    explicit ClaudeRegistryWatch(AgentStore& store);

    // The items of a scan just merged: those of Claude Code that say their status are followed.
    void scanned(const QList<ProcessScanner::Item>& items);
    // Reads the followed registries again and folds a status written since into the store.
    void follow(const QDateTime& now = QDateTime::currentDateTimeUtc());

private:
    void watch();

    AgentStore& m_store;
    PathWatcher* m_watcher = nullptr;
    QList<ProcessScanner::Item> m_items;
};
