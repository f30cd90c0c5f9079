// The two log-line readers of the usage worker: only the fields the totals need are taken, and
// a line that breaks any rule is skipped on its own. Claude lines are many and go through
// ClaudeLine; Codex lines are few and Qt's JSON reader serves.
#include "Usage/ClaudeLine.h"
#include "Usage/IsoDate.h"
#include "Usage/UsageWorker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cmath>
#include <cstring>

namespace {

constexpr QByteArrayView tokenNeedle("token_count");

bool contains(QByteArrayView haystack, QByteArrayView needle)
{
    return memmem(haystack.data(), size_t(haystack.size()), needle.data(), size_t(needle.size())) != nullptr;
}

std::optional<QJsonObject> object(QByteArrayView line)
{
    QJsonParseError error;
    const QJsonDocument doc
        = QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), line.size()), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// The integer value of a JSON number, the fraction cut off; 0 for anything else.
qint64 integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::fabs(number) > 9.0e18)
        return 0;
    return qint64(number);
}

std::optional<qint64> date(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return IsoDate::msecs(value.toString().toLatin1());
}

} // namespace

void UsageWorker::parseClaudeLine(QByteArrayView line)
{
    const std::optional<ClaudeLine::Record> record = m_claudeLine->read(line);
    if (!record)
        return;
    // A record without a message id is never merged with another: its key is fresh.
    const QByteArray key = (record->id ? record->id->toByteArray() : QUuid::createUuid().toByteArray()) + ':'
        + (record->requestId ? record->requestId->toByteArray() : QByteArray());
    storeClaude(keyOf(key), record->ms, record->tokens, record->model ? modelIndex(*record->model) : -1);
}

UsageWorker::Key UsageWorker::keyOf(QByteArrayView text)
{
    // Two independent 64-bit hashes: the record key as 128 bits, so a week of records costs
    // a few bytes each whatever the length of the ids.
    return Key { quint64(qHashBits(text.data(), size_t(text.size()), 0x9e3779b97f4a7c15ull)),
                 quint64(qHashBits(text.data(), size_t(text.size()), 0xc2b2ae3d27d4eb4full)) };
}

void UsageWorker::parseCodexLine(QByteArrayView line, qint64 nowMs)
{
    if (!contains(line, tokenNeedle))
        return;
    const std::optional<QJsonObject> root = object(line);
    if (!root)
        return;
    const QJsonValue payloadValue = root->value(QLatin1String("payload"));
    const QJsonObject payload = payloadValue.toObject();
    if (!payloadValue.isObject() || payload.value(QLatin1String("type")).toString() != QLatin1String("token_count"))
        return;
    const qint64 ms = date(root->value(QLatin1String("timestamp"))).value_or(nowMs);

    const QJsonValue total = payload.value(QLatin1String("info"))
                                 .toObject()
                                 .value(QLatin1String("last_token_usage"))
                                 .toObject()
                                 .value(QLatin1String("total_tokens"));
    if (const qint64 tokens = integer(total); tokens > 0)
        m_codexEntries.append(CodexEntry { ms, tokens });

    const QJsonValue rateLimits = payload.value(QLatin1String("rate_limits"));
    if (!rateLimits.isObject())
        return;
    QList<LimitWindow> windows;
    for (const QString& key : { QStringLiteral("primary"), QStringLiteral("secondary") }) {
        const QJsonValue value = rateLimits.toObject().value(key);
        const QJsonValue used = value.toObject().value(QLatin1String("used_percent"));
        if (!value.isObject() || !used.isDouble())
            continue;
        const QJsonObject window = value.toObject();
        const QJsonValue minutesValue = window.value(QLatin1String("window_minutes"));
        const std::optional<qint64> minutes
            = minutesValue.isDouble() ? std::optional<qint64>(integer(minutesValue)) : std::nullopt;
        std::optional<qint64> resetMs;
        const QJsonValue resetsAt = window.value(QLatin1String("resets_at"));
        const QJsonValue resetsIn = window.value(QLatin1String("resets_in_seconds"));
        if (resetsAt.isDouble())
            resetMs = qint64(resetsAt.toDouble() * 1000.0);
        else if (resetsAt.isString())
            resetMs = date(resetsAt);
        else if (resetsIn.isDouble())
            resetMs = ms + qint64(resetsIn.toDouble() * 1000.0);
        std::optional<QDateTime> reset;
        if (resetMs)
            reset = QDateTime::fromMSecsSinceEpoch(*resetMs, Qt::UTC);
        windows.append(LimitWindow { windowLabel(minutes, key), used.toDouble(), reset });
    }
    if (windows.isEmpty() || (m_codexLatestLimits && ms < m_codexLatestLimits->ms))
        return;
    const QJsonValue plan = rateLimits.toObject().value(QLatin1String("plan_type"));
    m_codexLatestLimits = Snapshot { ms, windows, plan.isString() ? std::optional(plan.toString()) : std::nullopt };
}
