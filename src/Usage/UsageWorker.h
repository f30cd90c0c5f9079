#pragma once

#include "Usage/ClaudeUsage.h"
#include "Usage/CodexUsage.h"
#include "Usage/IncrementalJSONL.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QThread>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Reads the coding agents' session logs and sums their token usage. All its state lives on its
// own serial queue, the thread "halvane.usage": records build up over the process's life and
// each pass reads only what was appended since the last one. Nothing is written or logged;
// unreadable files and lines are skipped.
class ClaudeLine;
class CodexLine;

class UsageWorker final {
public:
    using Clock = std::function<QDateTime()>;
    using Completion = std::function<void(const ClaudeUsage&, const CodexUsage&)>;

    static constexpr qint64 keepSeconds = 691200; // 8 days of records and log files
    static constexpr qint64 weekSeconds = 604800;
    static constexpr qint64 blockSeconds = 18000; // the 5-hour block

    // `now` and `zone` stand in for the clock and the user's time zone (tests, benchmarks).
    explicit UsageWorker(Clock now = {}, const QTimeZone& zone = QTimeZone::systemTimeZone());
    ~UsageWorker();

    UsageWorker(const UsageWorker&) = delete;
    UsageWorker& operator=(const UsageWorker&) = delete;

    // On the queue: the Claude figures, then the Codex ones; `completion` runs on the thread of
    // `context` (the main thread) with both, and not at all once `context` is gone.
    void compute(QObject* context, Completion completion);

    // One pass each, on the calling thread: for tests and benchmarks that own the worker and
    // never call compute() alongside.
    ClaudeUsage computeClaude();
    CodexUsage computeCodex();

    // "5-hour", "7h", "Weekly", "Session": the name of a Codex limit window.
    static QString windowLabel(std::optional<qint64> minutes, const QString& key);

    // The ".jsonl" files under `folder` (hidden ones skipped) modified less than `maxAge`
    // seconds before `now`, in enumeration order.
    static QStringList files(const QString& folder, qint64 maxAge, const QDateTime& now);

private:
    struct Key {
        quint64 high = 0;
        quint64 low = 0;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& key, size_t seed = 0) { return size_t(key.low ^ key.high) ^ seed; }
    };
    // The time order of Claude records: time, then the order they were stored in (from 1).
    using Order = std::pair<qint64, quint64>;
    struct ClaudeRecord {
        Order order;
        Key key;
        qint64 tokens; // 0 once a later copy of the same response replaced it
        int model; // index into m_models, -1 without one
        bool keyed; // false without a message id: never merged with another record
    };
    struct CodexEntry {
        qint64 ms;
        qint64 tokens;
    };
    struct Snapshot {
        qint64 ms;
        QList<LimitWindow> limits;
        std::optional<QString> plan;
    };

    static Key keyOf(QByteArrayView text);
    void parseClaudeLine(QByteArrayView line);
    void parseCodexLine(QByteArrayView line, qint64 nowMs);
    void storeClaude(std::optional<Key> key, qint64 ms, qint64 tokens, int model);
    void replaceClaude(const Order& order);
    void mergeClaude(qint64 cutoffMs);
    int modelIndex(QByteArrayView name);
    QDateTime now() const;
    qint64 startOfDay(qint64 nowMs) const;
    qint64 hourFloor(qint64 ms) const;

    Clock m_now;
    QTimeZone m_zone;
    QThread m_thread;
    QObject* m_queue = nullptr; // lives on m_thread; work is posted to it

    std::unique_ptr<ClaudeLine> m_claudeLine;
    std::unique_ptr<CodexLine> m_codexLine;
    IncrementalJSONL m_claudeReader;
    IncrementalJSONL m_codexReader;
    // A pass appends what it reads to m_claudeNew and merges it into the time-ordered m_claude
    // once at its end; the key index finds the stored copy a later one replaces.
    std::vector<ClaudeRecord> m_claude;
    std::vector<ClaudeRecord> m_claudeNew;
    QHash<Key, Order> m_claudeByKey;
    quint64 m_sequence = 1;
    std::string m_keyText;
    QStringList m_models;
    QList<QByteArray> m_modelNames; // m_models as read, to find them without decoding
    QList<CodexEntry> m_codexEntries;
    std::optional<Snapshot> m_codexLatestLimits;
};
