#pragma once

#include "Agents/ProcessScanner.h"

#include <QDateTime>
#include <QSet>

class AgentStore;
struct AgentSession;

// Folds a process scan into the store's session table on the main thread: sessions for the
// agents no hook reported, process facts for every session it can match, states from the
// transcripts of sessions without hooks, and the end of sessions whose process is gone.
class ProcessMerge final {
public:
    ProcessMerge() = delete;

    static void merge(AgentStore& store, QList<ProcessScanner::Item> items,
                      const QDateTime& now = QDateTime::currentDateTimeUtc());

    // Folds a scanned item's activity into its session of the store, where the store holds one
    // for its process; true when the session changed (the store still has to publish).
    static bool follow(AgentStore& store, const ProcessScanner::Item& item,
                       const QDateTime& now = QDateTime::currentDateTimeUtc());

    // One line of debug-agents.txt.
    static QString debugLine(const ProcessScanner::Item& item, const QDateTime& now);

private:
    static void writeDebug(const QList<ProcessScanner::Item>& items, const QDateTime& now);
    // The session an item belongs to; `claimed` holds the ids other items of the scan took.
    static QString idFor(const AgentStore& store, const ProcessScanner::Item& item, const QString& processKey,
                         const QSet<QString>& claimed);
    static void rekey(AgentStore& store, const QString& id, const QString& processKey, const ProcessScanner::Item& item);
    static AgentSession created(const QString& id, const ProcessScanner::Item& item, const QDateTime& now);
    // The state part of the merge of one item into `session`; false when hooks keep the state
    // (the caller stores the session's other facts).
    static bool follow(AgentStore& store, AgentSession session, const ProcessScanner::Item& item,
                       const QDateTime& now);
    static void deriveState(AgentStore& store, AgentSession session, const ProcessScanner::Item& item,
                            const QDateTime& at, const QDateTime& now);
};
