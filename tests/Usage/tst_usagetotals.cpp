// The worker's totals on generated session logs equal those of a deliberately simple reader
// written here: one line at a time through Qt's JSON classes, every record kept in a list.
#include "UsageFixture.h"
#include "UsageLogs.h"

#include "Usage/UsageWorker.h"

#include <QDirIterator>

using namespace UsageFixture;

namespace {

// Recomputes the usage totals from whole log files and compares them with what UsageWorker returns
// for the same files and the same moment. ClaudeReference collects records first and evaluates
// them for a given moment, while codexReference does both in one pass. When a case reads in two
// steps, cut() shortens the logs, the worker computes once, restore() puts the rest back and the
// same worker computes again. What it carries from one pass to the next is thus held against a
// full read.
constexpr qint64 hourMs = 3600 * 1000;
// A fixed 24 hours, so the 7 and 8 day limits are elapsed time; only "today" follows the calendar.
constexpr qint64 dayMs = 24 * hourMs;

QList<QByteArray> lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> result = file.readAll().split('\n');
    // This piece is empty when the file ends in a newline, else an unfinished line that must not
    // count. Splitting an empty file still gives one piece, so there is one to remove.
    result.removeLast(); // after the last newline
    return result;
}

std::optional<QJsonObject> object(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Gives nothing for a value that isn't a string or isn't an ISO date. The Claude side then drops
// the record, while the Codex side takes the current moment instead.
std::optional<qint64> msecs(const QJsonValue& value)
{
    const QDateTime at = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return value.isString() && at.isValid() ? std::optional(at.toMSecsSinceEpoch()) : std::nullopt;
}

struct ClaudeRecord {
    qint64 ms;
    // Above 0 when added; set to 0 once a later copy of the response takes over, and usage() then
    // skips the record.
    qint64 tokens;
    QString model;
};

// Claude Code's records in reading order, a later copy of a response in place of the earlier.
struct ClaudeReference {
    QList<ClaudeRecord> records;
    // Positions in records by message id and request id. They stay valid because records are only
    // appended, never removed.
    QHash<QString, qsizetype> byKey;
    QStringList models; // in the order first named

    void read(const QString& folder, const QDateTime& now)
    {
        // The order of this list decides which copy of a response is the later one and which model
        // is named first.
        for (const QString& file : UsageWorker::files(folder, UsageWorker::keepSeconds, now))
            for (const QByteArray& line : lines(file))
                add(line);
    }

    void add(const QByteArray& line)
    {
        const std::optional<QJsonObject> root = object(line);
        if (!root || root->value("type").toString() != "assistant")
            return;
        const QJsonObject message = root->value("message").toObject();
        const QJsonValue usage = message.value("usage");
        const std::optional<qint64> ms = msecs(root->value("timestamp"));
        if (!usage.isObject() || !ms)
            return;
        qint64 tokens = 0;
        for (const char* key : {"input_tokens", "output_tokens", "cache_creation_input_tokens", "cache_read_input_tokens"})
            tokens += qint64(usage.toObject().value(key).toDouble());
        // Checked before the model and key are noted, so a record without tokens neither names a
        // model nor replaces an earlier copy.
        if (tokens <= 0)
            return;
        const QString model = message.value("model").toString();
        if (!model.isEmpty() && !models.contains(model))
            models.append(model);
        // Without a string id a message can't be matched to a copy, so it counts on its own.
        if (message.value("id").isString()) {
            const QString key = message.value("id").toString() + ":" + root->value("requestId").toString();
            // With copies of 100 and then 150 tokens under one key, the first drops to 0 and the
            // second is appended, giving 150 and not 250. The later copy's time and model apply
            // too.
            if (const qsizetype at = byKey.value(key, -1); at >= 0)
                records[at].tokens = 0;
            byKey.insert(key, records.size());
        }
        records.append(ClaudeRecord{*ms, tokens, model});
    }

    ClaudeUsage usage(const QDateTime& now, const QTimeZone& zone) const
    {
        const qint64 nowMs = now.toMSecsSinceEpoch();
        QList<ClaudeRecord> kept;
        // The eighth day is outside the week's total but still takes part in the blocks and in
        // `found`.
        for (const ClaudeRecord& record : records)
            if (record.tokens > 0 && record.ms > nowMs - 8 * dayMs)
                kept.append(record);
        // Files are read one after the other, so times can step back between them; the walk below
        // needs them ascending.
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.ms < b.ms; });

        ClaudeUsage usage;
        usage.found = !kept.isEmpty();
        const QDateTime local = now.toTimeZone(zone);
        const qint64 dayStart = QDateTime(local.date(), QTime(0, 0), zone).toMSecsSinceEpoch();
        QHash<QString, qint64> modelTokens;
        std::optional<qint64> blockStart;
        qint64 blockTokens = 0;
        qint64 previous = 0;
        for (const ClaudeRecord& record : kept) {
            // A block lasts 5 hours from its start. With records at 09:20, 13:50 and 14:10, the
            // block starts at 09:00, takes in 13:50, and 14:10 opens a new one at 14:00.
            if (!blockStart || record.ms >= *blockStart + 5 * hourMs || record.ms - previous >= 5 * hourMs) {
                const QDateTime at = QDateTime::fromMSecsSinceEpoch(record.ms, zone);
                // Rounded down to the hour in the given zone, not in UTC: 09:20 in Kolkata becomes
                // 09:00 there, which is 03:30 UTC.
                blockStart = QDateTime(at.date(), QTime(at.time().hour(), 0), zone).toMSecsSinceEpoch();
                blockTokens = 0;
            }
            blockTokens += record.tokens;
            previous = record.ms;
            if (record.ms >= dayStart) {
                usage.todayTokens += record.tokens;
                usage.todayMessages += 1;
                if (!record.model.isEmpty())
                    modelTokens[record.model] += record.tokens;
            }
            if (record.ms > nowMs - 7 * dayMs)
                usage.weekTokens += record.tokens;
        }
        // Only the last block can still be open. One that started at 09:00 is no longer reported
        // from 14:00 on.
        if (blockStart && *blockStart + 5 * hourMs > nowMs) {
            usage.blockTokens = blockTokens;
            usage.blockEnds = QDateTime::fromMSecsSinceEpoch(*blockStart + 5 * hourMs, Qt::UTC);
        }
        QString top; // ties go to the model named first
        // `top` starts empty and counts as 0, so a model without tokens today can't win, and the
        // strict comparison keeps the earlier of two equals.
        for (const QString& model : models)
            if (modelTokens.value(model) > modelTokens.value(top))
                top = model;
        if (!top.isEmpty())
            usage.topModel = QString(top).remove("claude-");
        return usage;
    }
};

// Tokens are added event by event, which needs no sorting; the limits are those of the event with
// the latest time.
CodexUsage codexReference(const QString& folder, const QDateTime& now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    CodexUsage usage;
    std::optional<qint64> limitsMs;
    for (const QString& file : UsageWorker::files(folder, UsageWorker::keepSeconds, now)) {
        for (const QByteArray& line : lines(file)) {
            const std::optional<QJsonObject> root = object(line);
            const QJsonObject payload = root ? root->value("payload").toObject() : QJsonObject();
            if (payload.value("type").toString() != "token_count")
                continue;
            const qint64 ms = msecs(root->value("timestamp")).value_or(nowMs);
            const qint64 tokens = qint64(payload["info"].toObject()["last_token_usage"].toObject()["total_tokens"].toDouble());
            // An event exactly 8 days old still counts here, unlike in the Claude reference.
            if (tokens > 0 && ms >= nowMs - 8 * dayMs) {
                usage.found = true;
                // Midnight in the system's zone: codex() passes the worker no zone either.
                if (ms >= QDateTime(now.toLocalTime().date(), QTime(0, 0)).toMSecsSinceEpoch())
                    usage.todayTokens += tokens;
                if (ms > nowMs - 7 * dayMs)
                    usage.weekTokens += tokens;
            }
            const QJsonObject limits = payload.value("rate_limits").toObject();
            QList<LimitWindow> windows;
            for (const QString key : {"primary", "secondary"}) {
                const QJsonObject window = limits.value(key).toObject();
                if (!window.value("used_percent").isDouble())
                    continue;
                const QJsonValue minutes = window.value("window_minutes");
                const QJsonValue resetsAt = window.value("resets_at");
                // A number in resets_at is seconds since the epoch, while resets_in_seconds counts
                // from the event's own time: 60 on an event at 1000000 ms gives 1060000. A
                // resets_at string that can't be read leaves the reset unknown, without trying
                // resets_in_seconds.
                std::optional<qint64> reset;
                if (resetsAt.isDouble())
                    reset = qint64(resetsAt.toDouble() * 1000);
                else if (resetsAt.isString())
                    reset = msecs(resetsAt);
                else if (window.value("resets_in_seconds").isDouble())
                    reset = ms + qint64(window.value("resets_in_seconds").toDouble() * 1000);
                LimitWindow limit{UsageWorker::windowLabel(minutes.isDouble() ? std::optional(qint64(minutes.toDouble())) : std::nullopt, key),
                                  window.value("used_percent").toDouble(), std::nullopt};
                // A window whose reset has passed shows 0 percent and no reset time. One with an
                // unknown reset keeps its percentage.
                if (reset && *reset >= nowMs)
                    limit.resetsAt = QDateTime::fromMSecsSinceEpoch(*reset, Qt::UTC);
                else if (reset)
                    limit.usedPercent = 0;
                windows.append(limit);
            }
            // An event without usable windows leaves the earlier limits alone. At equal times the
            // one read later wins.
            if (windows.isEmpty() || (limitsMs && ms < *limitsMs))
                continue;
            limitsMs = ms;
            usage.found = true;
            usage.limits = windows;
            usage.limitsUpdated = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
            // Taken from the same event as the windows, so a newer event without a plan clears the
            // old one.
            usage.plan = limits.value("plan_type").isString() ? std::optional(limits.value("plan_type").toString()) : std::nullopt;
        }
    }
    return usage;
}

// Cuts every log under `folder` after the first line to end past `share` of it; returns the rest.
QHash<QString, QByteArray> cut(const QString& folder, double share)
{
    QHash<QString, QByteArray> rests;
    QDirIterator it(folder, {"*.jsonl"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadWrite))
            continue;
        const QByteArray bytes = file.readAll();
        // In a 100-byte file with a share of 0.6 the search starts at byte 60; a newline at 72
        // makes the cut at 73, so both parts begin on a whole line. If no newline follows, the cut
        // is at 0 and the whole file becomes the rest.
        const qsizetype end = bytes.indexOf('\n', qsizetype(double(bytes.size()) * share)) + 1;
        rests.insert(file.fileName(), bytes.mid(end));
        file.resize(end);
    }
    return rests;
}

// Has to run before the worker's second computation, and before the next moment's cut(), which
// expects whole logs.
void restore(const QHash<QString, QByteArray>& rests)
{
    for (auto it = rests.cbegin(); it != rests.cend(); ++it) {
        QFile file(it.key());
        if (file.open(QIODevice::Append))
            file.write(it.value());
    }
}

} // namespace

class TestUsageTotals : public QObject {
    Q_OBJECT

    QDateTime m_written = QDateTime::currentDateTimeUtc();
    QTimeZone m_zone{"America/New_York"};

private slots:
    void init() { reset(); }

    void claude_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<double>("share"); // read first up to this share of each file, then the rest
        QTest::addColumn<int>("files"); // 0: long sessions; else that many, read in batches of many files
        QTest::newRow("one read") << 1u << "America/New_York" << 1.0 << 0;
        QTest::newRow("two reads") << 2u << "Asia/Kolkata" << 0.6 << 0;
        QTest::newRow("many small sessions") << 3u << "Europe/London" << 1.0 << 400;
    }

    void claude()
    {
        QFETCH(quint32, seed);
        QFETCH(QString, zone);
        QFETCH(double, share);
        QFETCH(int, files);
        const QTimeZone timeZone(zone.toUtf8());
        const UsageLogs::Written written
            = UsageLogs::writeClaude(TestHome::path() + "/.claude", 6 << 20, m_written, seed, 9 * 86400, files);
        // Guards against a match that proves nothing: on empty logs both sides would agree.
        QVERIFY(written.records > 1000);

        // Read once while the logs are whole and used for all three moments, since usage() picks
        // the records by the moment it is given.
        ClaudeReference all;
        all.read(claudeProjects(), m_written);
        QVERIFY(all.records.size() > 1000);
        // Three moments: just after the newest record (an open block, a busy day); when the
        // oldest are about to leave the 8 days; a day after the newest.
        qint64 newest = 0, oldest = std::numeric_limits<qint64>::max();
        for (const ClaudeRecord& record : all.records) {
            newest = qMax(newest, record.ms);
            oldest = qMin(oldest, record.ms);
        }
        // At the second moment, records from the first 6 hours are more than 8 days old and must
        // drop out, though the logs still hold them.
        for (const qint64 nowMs : {newest + hourMs, oldest + 8 * dayMs + 6 * hourMs, newest + dayMs}) {
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC);
            const QHash<QString, QByteArray> rests = share < 1 ? cut(claudeProjects(), share) : QHash<QString, QByteArray>{};
            // A new worker for each moment, so nothing kept from one reaches the next; within a
            // moment the same worker does both reads.
            UsageWorker worker([now] { return now; }, timeZone);
            if (share < 1) {
                ClaudeReference first;
                // Must read before restore(), so that it sees the same shortened logs as the
                // worker.
                first.read(claudeProjects(), now);
                QCOMPARE(worker.computeClaude(), first.usage(now, timeZone));
                restore(rests);
            }
            const ClaudeUsage usage = worker.computeClaude();
            QCOMPARE(usage, all.usage(now, timeZone));
            QVERIFY(usage.weekTokens > 0);
        }
    }

    void codex_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<double>("share");
        QTest::newRow("one read") << 1u << 1.0;
        QTest::newRow("two reads") << 2u << 0.6;
    }

    void codex()
    {
        QFETCH(quint32, seed);
        QFETCH(double, share);
        const UsageLogs::Written written = UsageLogs::writeCodex(TestHome::path() + "/.codex", 4 << 20, m_written, seed);
        QVERIFY(written.records > 1000);
        // Seen from 3 days earlier, later events lie ahead of `now`. The reference sets no upper
        // limit, so they still count.
        for (const qint64 daysBefore : {0, 3}) {
            const QDateTime now = m_written.addDays(-daysBefore);
            const QHash<QString, QByteArray> rests = share < 1 ? cut(codexSessions(), share) : QHash<QString, QByteArray>{};
            UsageWorker worker([now] { return now; });
            if (share < 1) {
                QCOMPARE(worker.computeCodex(), codexReference(codexSessions(), now));
                restore(rests);
            }
            const CodexUsage usage = worker.computeCodex();
            QCOMPARE(usage, codexReference(codexSessions(), now));
            QVERIFY(usage.weekTokens > 0);
        }
    }
};

HALVANE_TEST_MAIN(TestUsageTotals)
#include "tst_usagetotals.moc"
