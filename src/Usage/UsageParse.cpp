// The two log-line readers of the usage worker: ClaudeLine and CodexLine take the fields the
// totals need; a line that breaks any rule is skipped on its own.
#include "Usage/ClaudeLine.h"
#include "Usage/CodexLine.h"
#include "Usage/UsageWorker.h"

std::optional<UsageWorker::ReadRecord> UsageWorker::readClaude(ClaudeLine& reader, std::string& keyText, QByteArrayView line)
{
    const std::optional<ClaudeLine::Record> record = reader.read(line);
    if (!record)
        return std::nullopt;
    // A record without a message id is never merged with another: it has no key.
    Key key;
    if (record->id) {
        keyText.assign(record->id->data(), size_t(record->id->size()));
        keyText += ':';
        if (record->requestId)
            keyText.append(record->requestId->data(), size_t(record->requestId->size()));
        key = keyOf(keyText);
    }
    return ReadRecord{ClaudeRecord{record->ms, record->tokens, key.high, key.low, -1}, record->model};
}

void UsageWorker::parseClaudeLine(QByteArrayView line)
{
    std::optional<ReadRecord> read = readClaude(*m_claudeLine, m_keyText, line);
    if (!read)
        return;
    if (read->model)
        read->record.model = modelIndex(*read->model);
    queueClaude(read->record);
}

UsageWorker::Key UsageWorker::keyOf(QByteArrayView text)
{
    // Two independent hashes make the 96-bit key, so a week of records costs a few bytes each
    // whatever the length of the ids; all zero is kept for records without one.
    const quint64 high = quint64(qHashBits(text.data(), size_t(text.size()), 0x9e3779b97f4a7c15ull));
    const quint32 low = quint32(qHashBits(text.data(), size_t(text.size()), 0xc2b2ae3d27d4eb4full));
    return Key{high, high == 0 && low == 0 ? 1u : low};
}

void UsageWorker::parseCodexLine(QByteArrayView line, qint64 nowMs)
{
    const std::optional<CodexLine::Record> record = m_codexLine->read(line);
    if (!record)
        return;
    const qint64 ms = record->ms.value_or(nowMs);
    CodexFile unlisted;
    CodexFile& file = m_codexFile ? *m_codexFile : unlisted;
    std::optional<CodexLine::Usage> usage;
    if (record->kind == CodexLine::Kind::usageRecord) {
        file.hasRecords = true;
        usage = record->last;
    } else {
        // An event that repeats the running total reports nothing new; otherwise its last
        // request counts, or without one, what the total grew by.
        const bool repeated = record->total && file.total && *record->total == *file.total;
        if (!repeated && !file.hasRecords)
            usage = record->last ? record->last : record->total ? std::optional(record->total->since(file.total.value_or(CodexLine::Usage{})))
                                                                : std::nullopt;
        if (record->total)
            file.total = record->total;
    }
    if (const qint64 tokens = usage ? usage->tokens() : 0; tokens > 0) {
        const CodexEntry entry{ms, tokens, *usage};
        if (m_codexSeen.insert(entry).second)
            m_codexEntries.append(entry);
    }
    if (!record->hasRateLimits)
        return;
    QList<LimitWindow> windows;
    const QString keys[] = {QStringLiteral("primary"), QStringLiteral("secondary")};
    for (size_t i = 0; i < record->windows.size(); ++i) {
        const std::optional<CodexLine::Window>& window = record->windows[i];
        if (!window)
            continue;
        std::optional<qint64> resetMs = window->resetMs;
        if (!resetMs && window->resetsInSeconds)
            resetMs = ms + qint64(*window->resetsInSeconds * 1000.0);
        std::optional<QDateTime> reset;
        if (resetMs)
            reset = QDateTime::fromMSecsSinceEpoch(*resetMs, Qt::UTC);
        windows.append(LimitWindow{windowLabel(window->minutes, keys[i]), window->usedPercent, reset});
    }
    if (windows.isEmpty() || (m_codexLatestLimits && ms < m_codexLatestLimits->ms))
        return;
    m_codexLatestLimits = Snapshot{ms, windows, record->plan};
}

size_t UsageWorker::CodexEntryHash::operator()(const CodexEntry& entry) const noexcept
{
    const CodexLine::Usage& u = entry.usage;
    return size_t(qHashMulti(0, entry.ms, u.input, u.cached, u.output, u.reasoning, u.total));
}
