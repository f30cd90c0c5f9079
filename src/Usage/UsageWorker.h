#pragma once

#include "Usage/ClaudeUsage.h"
#include "Usage/CodexLine.h"
#include "Usage/CodexUsage.h"
#include "Usage/IncrementalJSONL.h"
#include "Usage/LogListing.h"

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
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Reads the coding agents' session logs and sums their token usage. All its state lives on its
// own serial queue, the thread "halvane.usage": records build up over the process's life and
// each pass reads only what was appended since the last one. A pass with much to read (the first)
// has threads of the work pool parse batches of logs beside it, and takes their records in on the
// queue in the order it would have read them. Nothing is written or logged; unreadable files and
// lines are skipped.
class ClaudeLine;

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
    // Each folder's listing, kept from pass to pass by the folder's path.
    using Listings = std::unordered_map<std::string, std::unique_ptr<LogListing>>;
    // Appends the logs of `folder` that may have changed since the last pass and were modified
    // less than 8 days before `nowMs`; `used` takes the folder's listing out of `listings`.
    static void changedLogs(Listings& listings, Listings& used, const QString& folder, qint64 nowMs,
                            std::vector<LogListing::File>& out);
    static qint64 unread(const IncrementalJSONL& reader, const LogListing::File& file);

private:
    // A response's message id and request id hashed to 96 bits; all zero for a record without
    // a message id, which is never merged with another.
    struct Key {
        quint64 high = 0;
        quint32 low = 0;
        bool operator==(const Key&) const = default;
    };
    // 32 bytes, so that a week of records fills few fresh pages.
    struct ClaudeRecord {
        qint64 ms;
        qint64 tokens; // 0 once a later copy of the same response replaced it
        quint64 keyHigh;
        quint32 keyLow;
        qint32 model; // index into m_models, -1 without one
        Key key() const { return Key{keyHigh, keyLow}; }
        bool keyed() const { return keyHigh != 0 || keyLow != 0; }
    };
    struct CodexEntry {
        qint64 ms;
        qint64 tokens;
        CodexLine::Usage usage;
        bool operator==(const CodexEntry&) const = default;
    };
    struct CodexEntryHash {
        size_t operator()(const CodexEntry& entry) const noexcept;
    };
    // What a Codex log said so far that decides how its next line counts.
    struct CodexFile {
        // The session's running total at its last "token_count": an event that repeats it
        // reports no new request.
        std::optional<CodexLine::Usage> total;
        // The log has per-request records: its "token_count" events only repeat them, later.
        bool hasRecords = false;
    };
    struct Snapshot {
        qint64 ms;
        QList<LimitWindow> limits;
        std::optional<QString> plan;
    };

    // A record as read from a line, its model not yet given an index.
    struct ReadRecord {
        ClaudeRecord record;
        std::optional<QByteArrayView> model; // valid until the reader's next line
    };
    struct ClaudeBatch;
    struct SharedRead;

    static Key keyOf(QByteArrayView text);
    static std::optional<ReadRecord> readClaude(ClaudeLine& reader, std::string& keyText, QByteArrayView line);
    void parseClaudeLine(QByteArrayView line);
    bool readClaudeShared(const std::vector<LogListing::File>& found, const std::vector<qint64>& unreadBytes);
    static void readClaudeBatch(SharedRead& read, size_t at, ClaudeLine& reader, std::string& keyText, QByteArray& buffer);
    void takeClaudeBatch(SharedRead& read, ClaudeBatch& batch);
    void parseCodexLine(QByteArrayView line, qint64 nowMs);
    void queueClaude(const ClaudeRecord& record);
    void flushClaude();
    void storeClaude(const ClaudeRecord& record);
    void mergeClaude(qint64 cutoffMs);
    // The key index: open addressing with linear probing over slots that hold where a key's
    // record is (0 for an empty slot), a stored record or one of this pass's.
    static constexpr quint32 newSlot = 0x80000000u;
    static constexpr quint32 recordLimit = newSlot - 2;
    const ClaudeRecord& slotRecord(quint32 slot) const;
    size_t findSlot(const Key& key) const; // the key's slot, or the empty one it would take
    void insertSlot(const Key& key, quint32 slot);
    void eraseSlot(size_t at);
    void reserveSlots(size_t keys);
    void rebuildSlots();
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
    Listings m_claudeListings;
    Listings m_codexListings;
    // A pass stores what it reads in m_claudeNew (a later copy of one of its responses in place
    // of the earlier) and folds it into the time-ordered m_claude once at its end. Records before
    // m_claudeFirst have left the 8 days; m_claudeReplaced counts those replaced since.
    std::vector<ClaudeRecord> m_claude;
    std::vector<ClaudeRecord> m_claudeNew;
    size_t m_claudeFirst = 0;
    size_t m_claudeReplaced = 0;
    // Records wait here a few lines before they are stored, while their key's slot is fetched
    // from memory: the index outgrows the caches, and a lookup would wait for each slot in turn.
    static constexpr size_t queueSize = 8;
    ClaudeRecord m_claudeQueue[queueSize]{};
    size_t m_claudeQueueHead = 0;
    size_t m_claudeQueued = 0;
    std::vector<quint32> m_slots; // a power of two of them, at most half in use
    size_t m_slotsUsed = 0;
    std::string m_keyText;
    QStringList m_models;
    QList<QByteArray> m_modelNames; // m_models as read, to find them without decoding
    QList<CodexEntry> m_codexEntries;
    // The same request at the same moment in two logs (a forked session's log starts with a copy
    // of its parent's) is one request.
    std::unordered_set<CodexEntry, CodexEntryHash> m_codexSeen;
    std::unordered_map<std::string, CodexFile> m_codexFiles; // by the log's path
    CodexFile* m_codexFile = nullptr; // the log being read
    std::optional<Snapshot> m_codexLatestLimits;
};
