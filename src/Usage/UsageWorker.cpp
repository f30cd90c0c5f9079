#include "Usage/UsageWorker.h"

#include "Support/Paths.h"
#include "Usage/ClaudeLine.h"
#include "Usage/CodexLine.h"
#include "Usage/IsoDate.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include <cmath>
#include <cstring>

namespace {

qint64 daysMs(qint64 seconds) { return seconds * 1000; }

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
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(nowMs, m_zone);
    return QDateTime(local.date(), QTime(0, 0), m_zone).toMSecsSinceEpoch();
}

qint64 UsageWorker::hourFloor(qint64 ms) const
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, m_zone);
    const QDateTime floored(local.date(), QTime(local.time().hour(), 0), m_zone);
    return floored.isValid() ? floored.toMSecsSinceEpoch() : ms;
}

QStringList UsageWorker::files(const QString& folder, qint64 maxAge, const QDateTime& now)
{
    QStringList result;
    // Without QDir::Hidden the iterator neither lists hidden files nor descends into hidden folders.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isFile() || info.suffix() != QLatin1String("jsonl"))
            continue;
        const QDateTime modified = info.lastModified();
        if (modified.isValid() && modified.secsTo(now) < maxAge)
            result.append(info.filePath());
    }
    return result;
}

// ---- Claude Code ----------------------------------------------------------------------------

ClaudeUsage UsageWorker::computeClaude()
{
    bool projectsFound = false;
    const QDateTime readAt = now();
    for (const QString& dir : Paths::claudeDirs()) {
        const QString projects = QDir(dir).filePath(QStringLiteral("projects"));
        if (!QFileInfo(projects).isDir())
            continue;
        projectsFound = true;
        for (const QString& file : files(projects, keepSeconds, readAt))
            m_claudeReader.readNewLines(file, [this](QByteArrayView line) { parseClaudeLine(line); });
    }
    mergeClaude(readAt.toMSecsSinceEpoch() - daysMs(keepSeconds));

    ClaudeUsage usage;
    usage.found = projectsFound && !m_claude.empty();

    const qint64 nowMs = now().toMSecsSinceEpoch();
    const qint64 dayStart = startOfDay(nowMs);
    const qint64 weekStart = nowMs - daysMs(weekSeconds);
    const qint64 blockMs = daysMs(blockSeconds);
    std::optional<qint64> blockStart;
    qint64 blockSum = 0;
    qint64 previous = 0;
    QHash<int, qint64> modelTokens;
    for (const ClaudeRecord& slot : m_claude) {
        const qint64 ms = slot.order.first;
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

void UsageWorker::storeClaude(std::optional<Key> key, qint64 ms, qint64 tokens, int model)
{
    const Order order { ms, m_sequence++ };
    if (key) {
        Order& stored = m_claudeByKey[*key];
        if (stored.second != 0)
            replaceClaude(stored);
        stored = order;
    }
    m_claudeNew.push_back(ClaudeRecord { order, key.value_or(Key {}), tokens, model, key.has_value() });
}

// Marks the record stored under `order` as replaced; the merge leaves it out.
void UsageWorker::replaceClaude(const Order& order)
{
    if (!m_claudeNew.empty() && order.second >= m_claudeNew.front().order.second) {
        m_claudeNew[order.second - m_claudeNew.front().order.second].tokens = 0;
        return;
    }
    const auto it = std::lower_bound(m_claude.begin(), m_claude.end(), order,
                                     [](const ClaudeRecord& record, const Order& o) { return record.order < o; });
    if (it != m_claude.end() && it->order == order)
        it->tokens = 0;
}

// Folds this pass's records into the stored ones in time order, without the replaced ones and
// those at or before `cutoffMs`.
void UsageWorker::mergeClaude(qint64 cutoffMs)
{
    const auto gone = [this, cutoffMs](const ClaudeRecord& record) {
        if (record.tokens == 0)
            return true;
        if (record.order.first > cutoffMs)
            return false;
        if (record.keyed)
            m_claudeByKey.remove(record.key);
        return true;
    };
    const auto byOrder = [](const ClaudeRecord& a, const ClaudeRecord& b) { return a.order < b.order; };
    std::erase_if(m_claude, gone);
    std::erase_if(m_claudeNew, gone);
    std::sort(m_claudeNew.begin(), m_claudeNew.end(), byOrder);
    if (m_claude.empty()) {
        m_claude.swap(m_claudeNew);
    } else if (m_claudeNew.empty() || !byOrder(m_claudeNew.front(), m_claude.back())) {
        m_claude.insert(m_claude.end(), m_claudeNew.begin(), m_claudeNew.end());
    } else {
        std::vector<ClaudeRecord> merged;
        merged.reserve(m_claude.size() + m_claudeNew.size());
        std::merge(m_claude.begin(), m_claude.end(), m_claudeNew.begin(), m_claudeNew.end(),
                   std::back_inserter(merged), byOrder);
        m_claude = std::move(merged);
    }
    m_claudeNew.clear();
    m_claudeNew.shrink_to_fit(); // a refresh reads little; the first pass's room isn't kept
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
    const QDateTime readAt = now();
    const qint64 readMs = readAt.toMSecsSinceEpoch();
    for (const QString& file : files(sessions, keepSeconds, readAt))
        m_codexReader.readNewLines(file, [this, readMs](QByteArrayView line) { parseCodexLine(line, readMs); });

    const qint64 nowMs = now().toMSecsSinceEpoch();
    const qint64 cutoff = nowMs - daysMs(keepSeconds);
    m_codexEntries.removeIf([cutoff](const CodexEntry& entry) { return entry.ms < cutoff; });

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
