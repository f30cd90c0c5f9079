#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <memory>
#include <optional>

// Reads a Codex rollout line that is a "token_count" event: the tokens of its last request and
// the rate-limit windows it reports, as written (UsageWorker turns them into figures). Lines
// without the words "token_count" are turned away by a byte search; the rest are read with
// simdjson's On-Demand parser like Claude Code's lines (see ClaudeLine): only the members used,
// the line still checked as a whole, keys compared as written, the first of a repeated key.
// One reader per thread.
class CodexLine final {
public:
    struct Window {
        double usedPercent = 0;
        std::optional<qint64> minutes;
        std::optional<qint64> resetMs; // from "resets_at", seconds since 1970 or a date
        std::optional<double> resetsInSeconds; // only without a "resets_at" of either kind
    };
    struct Record {
        std::optional<qint64> ms; // the line's time, milliseconds since 1970
        qint64 tokens = 0; // info.last_token_usage.total_tokens, 0 when missing
        bool hasRateLimits = false; // a "rate_limits" object, even without a readable window
        std::array<std::optional<Window>, 2> windows; // "primary", "secondary"
        std::optional<QString> plan;
    };

    CodexLine();
    ~CodexLine();

    std::optional<Record> read(QByteArrayView line);

private:
    struct Parser;
    std::unique_ptr<Parser> m_parser;
};
