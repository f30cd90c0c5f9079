#include "Usage/UsageWorker.h"

#include "Support/Paths.h"
#include "Support/WallClock.h"
#include "Support/WorkPool.h"
#include "Usage/ClaudeLine.h"
#include "Usage/CodexLine.h"
#include "Usage/IsoDate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_set>

#include <sys/mman.h>

namespace {

qint64 daysMs(qint64 seconds) { return seconds * 1000; }

// A pass with this much to read (a first read, above all) shares the reading of its logs out to
// the work pool; a refresh reads what was appended on its own thread.
constexpr qint64 sharedReadBytes = 2 << 20;
// The logs are read in batches of about this much (a larger log is a batch of its own).
constexpr qint64 batchBytes = 1 << 20;
// Threads of the pool that read beside the usage thread. One halves the parsing's wall time on an
// idle machine; each more costs its own buffers and parser (about half a megabyte) and more CPU in
// all (measured), and buys little on a busy machine.
constexpr size_t helpersMost = 1;

// Fresh memory is paid for a page at a time when first written, which costs more than the
// records written there (most of all under a hypervisor): the large tables of a first read
// ask for huge pages, a five-hundredth as many faults. Only whole huge pages inside the
// allocation are advised; the kernel may decline.
template <typename T>
void preferHugePages(const std::vector<T>& table)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t huge = uintptr_t(2) << 20;
    const uintptr_t start = reinterpret_cast<uintptr_t>(table.data());
    const uintptr_t begin = (start + huge - 1) & ~(huge - 1);
    const uintptr_t end = (start + table.capacity() * sizeof(T)) & ~(huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(table);
#endif
}

} // namespace

UsageWorker::UsageWorker(Clock now, const QTimeZone& zone)
    : m_now(std::move(now))
    , m_zone(zone.isValid() ? zone : QTimeZone::systemTimeZone())
    , m_claudeLine(std::make_unique<ClaudeLine>())
    , m_codexLine(std::make_unique<CodexLine>())
{
    m_thread.setObjectName(QStringLiteral("halvane.usage"));
    m_queue = new QObject;
    m_queue->moveToThread(&m_thread);
    m_thread.start(QThread::LowPriority);
}

UsageWorker::~UsageWorker()
{
    m_thread.quit();
    m_thread.wait();
    delete m_queue;
}

void UsageWorker::compute(QObject* context, Completion completion)
{
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        m_queue,
        [this, guard, completion = std::move(completion)] {
            const ClaudeUsage claude = computeClaude();
            const CodexUsage codex = computeCodex();
            if (!guard)
                return;
            QMetaObject::invokeMethod(
                guard.data(), [claude, codex, completion] { completion(claude, codex); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

QDateTime UsageWorker::now() const { return m_now ? m_now() : QDateTime::currentDateTimeUtc(); }

qint64 UsageWorker::startOfDay(qint64 nowMs) const
{
    return WallClock::dayStart(QDateTime::fromMSecsSinceEpoch(nowMs, m_zone).date(), m_zone).toMSecsSinceEpoch();
}

// Back by the clock's own minutes: the hour's wall time may be skipped, or shown twice, on a day
// the clocks change.
qint64 UsageWorker::hourFloor(qint64 ms) const
{
    const QTime local = QDateTime::fromMSecsSinceEpoch(ms, m_zone).time();
    return ms - (local.minute() * 60 + local.second()) * 1000 - local.msec();
}

QStringList UsageWorker::files(const QString& folder, qint64 maxAge, const QDateTime& now)
{
    std::vector<LogListing::File> found;
    LogListing::listOnce(QFile::encodeName(QDir::cleanPath(folder)).toStdString(), found);
    QStringList result;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    for (const LogListing::File& file : found)
        if ((nowMs - file.modifiedMs) / 1000 < maxAge)
            result.append(QFile::decodeName(QByteArray::fromStdString(file.path)));
    return result;
}

void UsageWorker::changedLogs(Listings& listings, Listings& used, const QString& folder, qint64 nowMs,
                              std::vector<LogListing::File>& out)
{
    std::string root = QFile::encodeName(QDir::cleanPath(folder)).toStdString();
    auto node = listings.extract(root);
    LogListing* listing = nullptr;
    if (node.empty()) {
        auto fresh = std::make_unique<LogListing>(root);
        listing = fresh.get();
        used.emplace(std::move(root), std::move(fresh));
    } else {
        listing = node.mapped().get();
        used.insert(std::move(node));
    }
    const size_t first = out.size();
    listing->changed(nowMs, out);
    // A log left alone for 8 days isn't read again; its records stay until they age out.
    const auto stale = std::remove_if(out.begin() + qsizetype(first), out.end(), [nowMs](const LogListing::File& file) {
        return (nowMs - file.modifiedMs) / 1000 >= keepSeconds;
    });
    out.erase(stale, out.end());
}

// The bytes of `file` that `reader` hasn't read, as far as the listing's size tells: a log that
// stayed as long as it was read isn't opened again.
qint64 UsageWorker::unread(const IncrementalJSONL& reader, const LogListing::File& file)
{
    const quint64 offset = reader.offset(file.path);
    return offset <= quint64(file.size) ? file.size - qint64(offset) : file.size;
}

// ---- Claude Code ----------------------------------------------------------------------------

ClaudeUsage UsageWorker::computeClaude()
{
    bool projectsFound = false;
    const qint64 readMs = now().toMSecsSinceEpoch();
    std::vector<LogListing::File> found;
    Listings used;
    for (const QString& dir : Paths::claudeDirs()) {
        const QString projects = QDir(dir).filePath(QStringLiteral("projects"));
        if (!QFileInfo(projects).isDir())
            continue;
        projectsFound = true;
        changedLogs(m_claudeListings, used, projects, readMs, found);
    }
    m_claudeListings = std::move(used);
    // Room for what is about to be read, so the records and the key index don't grow (and
    // copy) on the way. Realistic logs carry a usage line per 1 to 2 KB; the records' room
    // beyond what they fill is address space only.
    std::vector<qint64> unreadBytes(found.size());
    qint64 pending = 0;
    for (size_t i = 0; i < found.size(); ++i)
        pending += unreadBytes[i] = unread(m_claudeReader, found[i]);
    if (pending > 0) {
        m_claudeNew.reserve(size_t(pending / 512) + 16);
        preferHugePages(m_claudeNew);
        reserveSlots(m_slotsUsed + size_t(pending / 2048));
    }
    if (pending < sharedReadBytes || !readClaudeShared(found, unreadBytes)) {
        const IncrementalJSONL::LineHandler parse = [this](QByteArrayView line) { parseClaudeLine(line); };
        for (size_t i = 0; i < found.size(); ++i)
            if (unreadBytes[i] > 0)
                m_claudeReader.readNewLines(found[i].path, found[i].size, parse);
    }
    flushClaude();
    mergeClaude(readMs - daysMs(keepSeconds));

    ClaudeUsage usage;
    usage.found = projectsFound && m_claude.size() > m_claudeFirst;

    const qint64 nowMs = now().toMSecsSinceEpoch();
    const qint64 dayStart = startOfDay(nowMs);
    const qint64 weekStart = nowMs - daysMs(weekSeconds);
    const qint64 blockMs = daysMs(blockSeconds);
    std::optional<qint64> blockStart;
    qint64 blockSum = 0;
    qint64 previous = 0;
    QHash<int, qint64> modelTokens;
    for (size_t i = m_claudeFirst; i < m_claude.size(); ++i) {
        const ClaudeRecord& slot = m_claude[i];
        if (slot.tokens == 0)
            continue;
        const qint64 ms = slot.ms;
        if (blockStart && ms < *blockStart + blockMs && ms - previous < blockMs) {
            blockSum += slot.tokens;
        } else {
            blockStart = hourFloor(ms);
            blockSum = slot.tokens;
        }
        previous = ms;
        if (ms >= dayStart) {
            usage.todayTokens += slot.tokens;
            usage.todayMessages += 1;
            if (slot.model >= 0)
                modelTokens[slot.model] += slot.tokens;
        }
        if (ms > weekStart)
            usage.weekTokens += slot.tokens;
    }
    if (blockStart && *blockStart + blockMs > nowMs) {
        usage.blockTokens = blockSum;
        usage.blockEnds = QDateTime::fromMSecsSinceEpoch(*blockStart + blockMs, Qt::UTC);
    }
    // Ties go to the model named first in the logs, so the choice doesn't flicker.
    int top = -1;
    for (auto it = modelTokens.cbegin(); it != modelTokens.cend(); ++it)
        if (top < 0 || it.value() > modelTokens.value(top) || (it.value() == modelTokens.value(top) && it.key() < top))
            top = it.key();
    if (top >= 0)
        usage.topModel = QString(m_models.at(top)).remove(QStringLiteral("claude-"));
    return usage;
}

// ---- The shared first read ------------------------------------------------------------------

// A run of logs read on one thread: their records in reading order (a model by its index in
// `models`), and the offset each log was read to (nothing when it couldn't be opened).
struct UsageWorker::ClaudeBatch {
    size_t first = 0; // into SharedRead::files
    size_t end = 0;
    std::vector<ClaudeRecord> records;
    std::vector<QByteArray> models;
    std::vector<std::optional<quint64>> offsets;
    bool done = false;
};

// What the usage thread and its helpers share while they read. Batches are taken in order, and
// none further than `window` past the first one the usage thread hasn't taken in yet, so what
// waits in memory stays bounded whatever the folder holds. The helpers hold it too: one the pool
// starts late finds nothing left and ends, after the pass has gone on.
struct UsageWorker::SharedRead {
    std::vector<LogListing::File> files;
    std::vector<quint64> starts;
    std::vector<ClaudeBatch> batches;
    size_t window = 0;
    std::mutex lock;
    std::condition_variable changed;
    size_t next = 0; // the next batch to read
    size_t taken = 0; // the batches the usage thread has taken in

    bool mayRead() const { return next < batches.size() && next < taken + window; }
};

// Parsing is most of a first read's time, and the logs' lines stand alone: other threads parse
// batches of logs while this one takes in their records in the order a lone reader would, so the
// records kept, the copy of a response that counts and the order models are first named all come
// out the same. This thread reads batches too while the next one isn't ready, so the pass goes on
// when the pool is busy with other work. False, having read nothing, when a log is listed twice.
bool UsageWorker::readClaudeShared(const std::vector<LogListing::File>& found, const std::vector<qint64>& unreadBytes)
{
    auto read = std::make_shared<SharedRead>();
    std::unordered_set<std::string_view> paths;
    qint64 filled = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        if (unreadBytes[i] <= 0)
            continue;
        if (!paths.insert(found[i].path).second)
            return false; // a log listed twice is read on to its second size by the second read
        if (read->batches.empty() || filled >= batchBytes) {
            read->batches.push_back(ClaudeBatch{read->files.size(), read->files.size(), {}, {}, {}, false});
            filled = 0;
        }
        read->files.push_back(found[i]);
        read->starts.push_back(m_claudeReader.startOf(found[i].path, found[i].size));
        read->batches.back().end = read->files.size();
        filled += unreadBytes[i];
    }
    if (read->batches.empty())
        return true;
    for (ClaudeBatch& batch : read->batches)
        batch.offsets.resize(batch.end - batch.first);
    const size_t helpers = std::min(read->batches.size() - 1, helpersMost);
    read->window = 2 * (helpers + 1);
    for (size_t i = 0; i < helpers; ++i)
        WorkPool::shared()->start([read] {
            std::unique_ptr<ClaudeLine> reader;
            std::string keyText;
            QByteArray buffer;
            std::unique_lock hold(read->lock);
            for (;;) {
                read->changed.wait(hold, [&] { return read->next >= read->batches.size() || read->mayRead(); });
                if (read->next >= read->batches.size())
                    return;
                const size_t at = read->next++;
                hold.unlock();
                if (!reader)
                    reader = std::make_unique<ClaudeLine>();
                readClaudeBatch(*read, at, *reader, keyText, buffer);
                hold.lock();
                read->batches[at].done = true;
                read->changed.notify_all();
            }
        });

    QByteArray buffer;
    std::unique_lock hold(read->lock);
    for (size_t n = 0; n < read->batches.size(); ++n) {
        while (!read->batches[n].done) {
            if (!read->mayRead()) {
                read->changed.wait(hold);
                continue;
            }
            const size_t at = read->next++;
            hold.unlock();
            readClaudeBatch(*read, at, *m_claudeLine, m_keyText, buffer);
            hold.lock();
            read->batches[at].done = true;
        }
        ClaudeBatch batch = std::move(read->batches[n]);
        hold.unlock();
        takeClaudeBatch(*read, batch);
        hold.lock();
        read->taken = n + 1;
        read->changed.notify_all();
    }
    return true;
}

void UsageWorker::readClaudeBatch(SharedRead& read, size_t at, ClaudeLine& reader, std::string& keyText, QByteArray& buffer)
{
    ClaudeBatch& batch = read.batches[at];
    const IncrementalJSONL::LineHandler parse = [&](QByteArrayView line) {
        std::optional<ReadRecord> record = readClaude(reader, keyText, line);
        if (!record)
            return;
        if (record->model) {
            const auto known = std::find_if(batch.models.begin(), batch.models.end(),
                                            [&](const QByteArray& name) { return QByteArrayView(name) == *record->model; });
            record->record.model = qint32(known - batch.models.begin());
            if (known == batch.models.end())
                batch.models.push_back(record->model->toByteArray());
        }
        batch.records.push_back(record->record);
    };
    for (size_t i = batch.first; i < batch.end; ++i)
        batch.offsets[i - batch.first]
            = IncrementalJSONL::readLines(read.files[i].path, read.starts[i], read.files[i].size, buffer, parse);
}

// Takes in a batch's records as if its logs had been read here.
void UsageWorker::takeClaudeBatch(SharedRead& read, ClaudeBatch& batch)
{
    std::vector<int> models(batch.models.size(), -1);
    for (ClaudeRecord record : batch.records) {
        if (record.model >= 0) {
            int& model = models[size_t(record.model)];
            if (model < 0)
                model = modelIndex(batch.models[size_t(record.model)]);
            record.model = model;
        }
        queueClaude(record);
    }
    for (size_t i = batch.first; i < batch.end; ++i)
        if (const std::optional<quint64> offset = batch.offsets[i - batch.first])
            m_claudeReader.setOffset(read.files[i].path, *offset);
}

// Stores `record` a few records later, in the order read. The copies of one response mostly
// follow each other: a copy of the newest queued record takes its place, as storing would.
void UsageWorker::queueClaude(const ClaudeRecord& record)
{
    if (m_claudeQueued > 0 && record.keyed()) {
        ClaudeRecord& newest = m_claudeQueue[(m_claudeQueueHead + m_claudeQueued - 1) % queueSize];
        if (newest.keyHigh == record.keyHigh && newest.keyLow == record.keyLow) {
            newest = record;
            return;
        }
    }
    if (record.keyed() && !m_slots.empty())
        __builtin_prefetch(m_slots.data() + (size_t(record.keyHigh) & (m_slots.size() - 1)));
    if (m_claudeQueued == queueSize) {
        storeClaude(m_claudeQueue[m_claudeQueueHead]);
        m_claudeQueueHead = (m_claudeQueueHead + 1) % queueSize;
        --m_claudeQueued;
    }
    m_claudeQueue[(m_claudeQueueHead + m_claudeQueued) % queueSize] = record;
    ++m_claudeQueued;
}

void UsageWorker::flushClaude()
{
    for (; m_claudeQueued > 0; --m_claudeQueued) {
        storeClaude(m_claudeQueue[m_claudeQueueHead]);
        m_claudeQueueHead = (m_claudeQueueHead + 1) % queueSize;
    }
}

// A later copy of a response replaces the earlier one. Records of one time tie in any order:
// the totals and the block read only the times, so a copy may take the earlier one's place in
// this pass's records, which are sorted at its end anyway.
void UsageWorker::storeClaude(const ClaudeRecord& record)
{
    if (!record.keyed()) {
        if (m_claudeNew.size() < recordLimit)
            m_claudeNew.push_back(record);
        return;
    }
    // The copies of one response mostly follow each other: the last record is checked first.
    if (!m_claudeNew.empty() && m_claudeNew.back().keyHigh == record.keyHigh && m_claudeNew.back().keyLow == record.keyLow) {
        m_claudeNew.back() = record;
        return;
    }
    const size_t at = findSlot(record.key());
    if (m_slots[at] & newSlot) {
        m_claudeNew[(m_slots[at] & ~newSlot) - 1] = record;
        return;
    }
    if (m_claudeNew.size() >= recordLimit)
        return;
    m_claudeNew.push_back(record);
    const quint32 slot = newSlot | quint32(m_claudeNew.size());
    if (m_slots[at] != 0) {
        m_claude[m_slots[at] - 1].tokens = 0;
        ++m_claudeReplaced;
        m_slots[at] = slot;
    } else {
        insertSlot(record.key(), slot);
    }
}

// Folds this pass's records into the stored ones in time order, without those at or before
// `cutoffMs`. Records that come after all stored ones (a refresh of the sessions being written)
// are appended and indexed on their own; otherwise everything is merged and indexed afresh.
void UsageWorker::mergeClaude(qint64 cutoffMs)
{
    while (m_claudeFirst < m_claude.size() && m_claude[m_claudeFirst].ms <= cutoffMs) {
        const ClaudeRecord& gone = m_claude[m_claudeFirst++];
        if (gone.tokens == 0)
            --m_claudeReplaced;
        else if (gone.keyed())
            eraseSlot(findSlot(gone.key()));
    }
    const auto byTime = [](const ClaudeRecord& a, const ClaudeRecord& b) { return a.ms < b.ms; };
    const size_t live = m_claude.size() - m_claudeFirst;
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const ClaudeRecord& record : m_claudeNew)
        earliest = qMin(earliest, record.ms);
    const bool appending = live > 0 && (m_claudeNew.empty() || earliest >= m_claude.back().ms)
        && m_claudeNew.size() <= live / 4 && m_claudeFirst + m_claudeReplaced <= live / 2
        && m_claude.size() + m_claudeNew.size() < recordLimit;
    if (appending) {
        // This pass's keys point into m_claudeNew, whose order the sort changes: they are taken
        // out first and put back with the records' places in m_claude.
        for (const ClaudeRecord& record : m_claudeNew)
            if (record.keyed())
                eraseSlot(findSlot(record.key()));
        std::erase_if(m_claudeNew, [cutoffMs](const ClaudeRecord& record) { return record.ms <= cutoffMs; });
        std::sort(m_claudeNew.begin(), m_claudeNew.end(), byTime);
        for (const ClaudeRecord& record : m_claudeNew) {
            m_claude.push_back(record);
            if (record.keyed())
                insertSlot(record.key(), quint32(m_claude.size()));
        }
    } else {
        std::erase_if(m_claudeNew, [cutoffMs](const ClaudeRecord& record) { return record.ms <= cutoffMs; });
        std::sort(m_claudeNew.begin(), m_claudeNew.end(), byTime);
        m_claude.erase(m_claude.begin(), m_claude.begin() + qsizetype(m_claudeFirst));
        std::erase_if(m_claude, [](const ClaudeRecord& record) { return record.tokens == 0; });
        m_claudeFirst = 0;
        m_claudeReplaced = 0;
        if (m_claude.empty()) {
            m_claude.swap(m_claudeNew);
        } else if (!m_claudeNew.empty()) {
            // Merged from the back, in place: only the records after the first new one move.
            const size_t stored = m_claude.size();
            m_claude.resize(stored + m_claudeNew.size());
            auto out = m_claude.end();
            auto a = m_claude.begin() + qsizetype(stored);
            auto b = m_claudeNew.end();
            while (b != m_claudeNew.begin()) {
                if (a != m_claude.begin() && byTime(*(b - 1), *(a - 1)))
                    *--out = *--a;
                else
                    *--out = *--b;
            }
        }
        rebuildSlots();
    }
    m_claudeNew.clear();
    if (m_claudeNew.capacity() > 4096)
        m_claudeNew = {}; // a refresh reads little; the first pass's room isn't kept
}

// ---- The key index --------------------------------------------------------------------------

const UsageWorker::ClaudeRecord& UsageWorker::slotRecord(quint32 slot) const
{
    return slot & newSlot ? m_claudeNew[(slot & ~newSlot) - 1] : m_claude[slot - 1];
}

size_t UsageWorker::findSlot(const Key& key) const
{
    const size_t mask = m_slots.size() - 1;
    size_t at = size_t(key.high) & mask;
    for (;;) {
        const quint32 slot = m_slots[at];
        if (slot == 0)
            return at;
        const ClaudeRecord& record = slotRecord(slot);
        if (record.keyHigh == key.high && record.keyLow == key.low)
            return at;
        at = (at + 1) & mask;
    }
}

void UsageWorker::insertSlot(const Key& key, quint32 slot)
{
    reserveSlots(m_slotsUsed + 1);
    m_slots[findSlot(key)] = slot;
    ++m_slotsUsed;
}

// Backward-shift deletion: the slots after the emptied one that would no longer be found are
// moved up, so no marker of a deleted key is left behind.
void UsageWorker::eraseSlot(size_t at)
{
    if (m_slots[at] == 0)
        return;
    const size_t mask = m_slots.size() - 1;
    --m_slotsUsed;
    size_t hole = at;
    for (size_t next = (at + 1) & mask; m_slots[next] != 0; next = (next + 1) & mask) {
        const size_t home = size_t(slotRecord(m_slots[next]).keyHigh) & mask;
        // The entry at `next` may fill the hole when its home isn't cyclically in (hole, next].
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole] = 0;
}

void UsageWorker::reserveSlots(size_t keys)
{
    if (!m_slots.empty() && keys * 2 <= m_slots.size())
        return;
    size_t size = 64;
    while (size < keys * 2)
        size *= 2;
    std::vector<quint32> fresh;
    fresh.reserve(size);
    preferHugePages(fresh);
    fresh.resize(size, 0);
    std::vector<quint32> old = std::exchange(m_slots, std::move(fresh));
    const size_t mask = size - 1;
    for (const quint32 slot : old) {
        if (slot == 0)
            continue;
        size_t at = size_t(slotRecord(slot).keyHigh) & mask;
        while (m_slots[at] != 0)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

void UsageWorker::rebuildSlots()
{
    size_t keyed = 0;
    for (const ClaudeRecord& record : m_claude)
        keyed += record.keyed() ? 1 : 0;
    std::fill(m_slots.begin(), m_slots.end(), 0);
    m_slotsUsed = 0;
    reserveSlots(keyed);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = 0; i < m_claude.size(); ++i) {
        if (!m_claude[i].keyed())
            continue;
        size_t at = size_t(m_claude[i].keyHigh) & mask;
        while (m_slots[at] != 0)
            at = (at + 1) & mask;
        m_slots[at] = quint32(i + 1);
    }
    m_slotsUsed = keyed;
}

int UsageWorker::modelIndex(QByteArrayView name)
{
    for (qsizetype i = 0; i < m_modelNames.size(); ++i)
        if (m_modelNames.at(i) == name)
            return int(i);
    m_modelNames.append(name.toByteArray());
    m_models.append(QString::fromUtf8(name));
    return int(m_models.size() - 1);
}

// ---- Codex ----------------------------------------------------------------------------------

CodexUsage UsageWorker::computeCodex()
{
    const QString sessions = QDir(Paths::codexHome()).filePath(QStringLiteral("sessions"));
    if (!QFileInfo(sessions).isDir())
        return {};
    const qint64 readMs = now().toMSecsSinceEpoch();
    std::vector<LogListing::File> found;
    Listings used;
    changedLogs(m_codexListings, used, sessions, readMs, found);
    m_codexListings = std::move(used);
    const IncrementalJSONL::LineHandler parse = [this, readMs](QByteArrayView line) { parseCodexLine(line, readMs); };
    for (const LogListing::File& file : found) {
        if (unread(m_codexReader, file) <= 0)
            continue;
        CodexFile& state = m_codexFiles[file.path];
        if (quint64(file.size) < m_codexReader.offset(file.path))
            state = {}; // read again from its start
        m_codexFile = &state;
        m_codexReader.readNewLines(file.path, file.size, parse);
    }
    m_codexFile = nullptr;

    const qint64 nowMs = now().toMSecsSinceEpoch();
    const qint64 cutoff = nowMs - daysMs(keepSeconds);
    m_codexEntries.removeIf([this, cutoff](const CodexEntry& entry) {
        if (entry.ms >= cutoff)
            return false;
        m_codexSeen.erase(entry);
        return true;
    });

    CodexUsage usage;
    const qint64 dayStart = startOfDay(nowMs);
    const qint64 weekStart = nowMs - daysMs(weekSeconds);
    for (const CodexEntry& entry : std::as_const(m_codexEntries)) {
        if (entry.ms >= dayStart)
            usage.todayTokens += entry.tokens;
        if (entry.ms > weekStart)
            usage.weekTokens += entry.tokens;
    }
    if (m_codexLatestLimits) {
        for (LimitWindow window : m_codexLatestLimits->limits) {
            // A window whose reset has passed has started afresh since the snapshot.
            if (window.resetsAt && window.resetsAt->toMSecsSinceEpoch() < nowMs) {
                window.usedPercent = 0;
                window.resetsAt.reset();
            }
            usage.limits.append(window);
        }
        usage.limitsUpdated = QDateTime::fromMSecsSinceEpoch(m_codexLatestLimits->ms, Qt::UTC);
        usage.plan = m_codexLatestLimits->plan;
    }
    usage.found = !m_codexEntries.isEmpty() || m_codexLatestLimits.has_value();
    return usage;
}

QString UsageWorker::windowLabel(std::optional<qint64> minutes, const QString& key)
{
    if (!minutes)
        return key == QLatin1String("primary") ? QStringLiteral("Session") : QStringLiteral("Weekly");
    if (*minutes <= 360)
        return QString::number(qint64(std::round(double(*minutes) / 60.0))) + QStringLiteral("-hour");
    if (*minutes < 9000)
        return QString::number(*minutes / 60) + QStringLiteral("h");
    return QStringLiteral("Weekly");
}
