// The last activity of a Codex rollout, as each version writes it. Current Codex writes every
// item as it comes and records where each turn starts and ends. Older Codex (0.63 and before)
// records neither: a turn's end is its last item, the assistant's message, and the items of a
// response (its calls with their outputs) are written together once every call is done.
#include "Agents/ProcessScanner.h"
#include "Agents/TranscriptLine.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

std::optional<QDateTime> stampOf(const QJsonObject& line)
{
    const QJsonValue stamp = line.value(QLatin1String("timestamp"));
    if (!stamp.isString())
        return std::nullopt;
    return TranscriptLine::isoDate(stamp.toString());
}

bool recordsTurns(const QList<QByteArray>& lines)
{
    return std::any_of(lines.cbegin(), lines.cend(), [](const QByteArray& line) {
        return line.contains("\"task_started\"") || line.contains("\"task_complete\"")
            || line.contains("\"turn_complete\"");
    });
}

// A rollout's lines from the newest, each parsed when first asked for: most reads stop after a
// few lines of the tail.
class NewestFirst {
public:
    explicit NewestFirst(const QList<QByteArray>& lines)
        : m_lines(lines)
        , m_parsed(lines.size())
    {
    }
    qsizetype size() const { return m_lines.size(); }
    const std::optional<QJsonObject>& at(qsizetype i)
    {
        auto& slot = m_parsed[i];
        if (!slot)
            slot = TranscriptLine::object(m_lines.at(m_lines.size() - 1 - i));
        return *slot;
    }

private:
    const QList<QByteArray>& m_lines;
    QList<std::optional<std::optional<QJsonObject>>> m_parsed;
};

// Older Codex writes a response's token count as the response completes, and its items only
// once its calls are done: a count after the request's turn context, with no item since, is a
// response whose calls are still out, running or waiting for the user's approval. The calls
// themselves are not written yet. The count's time, or nothing.
std::optional<std::optional<QDateTime>> callsOut(NewestFirst& lines)
{
    std::optional<std::optional<QDateTime>> counted;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<QJsonObject>& line = lines.at(i);
        if (!line)
            continue;
        const QString kind = line->value(QLatin1String("type")).toString();
        const QString type = line->value(QLatin1String("payload")).toObject().value(QLatin1String("type")).toString();
        if (kind == QLatin1String("response_item") || type == QLatin1String("turn_aborted"))
            return std::nullopt;
        if (kind == QLatin1String("turn_context"))
            return counted;
        if (type == QLatin1String("token_count") && !counted)
            counted = stampOf(*line);
    }
    return std::nullopt;
}

} // namespace

std::pair<std::optional<ProcessScanner::Activity>, std::optional<QDateTime>> ProcessScanner::codexLastActivity(
    const QList<QByteArray>& lines)
{
    const bool turns = recordsTurns(lines);
    NewestFirst newestFirst(lines);
    if (!turns) {
        if (const auto at = callsOut(newestFirst)) {
            const QString what = QStringLiteral("a command");
            return {Activity::calling(what, what), *at};
        }
    }
    for (qsizetype i = 0; i < newestFirst.size(); ++i) {
        const std::optional<QJsonObject>& line = newestFirst.at(i);
        if (!line)
            continue;
        const auto activity = codexActivity(*line);
        // Where turns are recorded, a turn ends with its own event, and a message before it
        // may be one of several the turn has.
        if (!activity || (turns && activity->kind == Activity::Kind::replied))
            continue;
        return {activity, stampOf(*line)};
    }
    return {};
}
