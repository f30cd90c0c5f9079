#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <memory>
#include <optional>

// Reads a Codex rollout line that reports tokens: a "token_count" event (the tokens of its last
// request, the session's running total and the rate-limit windows, as written; UsageWorker
// turns them into figures) or a "token_usage_record" (one model request's tokens, which newer
// Codex writes as soon as the request ends). Lines with neither word are turned away by a byte
// search; the rest are read with simdjson's On-Demand parser like Claude Code's lines (see
// ClaudeLine): only the members used, the line still checked as a whole, keys compared as
// written, the first of a repeated key. One reader per thread.
class CodexLine final {
public:
    struct Window {
        double usedPercent = 0;
        std::optional<qint64> minutes;
        std::optional<qint64> resetMs; // from "resets_at", seconds since 1970 or a date
        std::optional<double> resetsInSeconds; // only without a "resets_at" of either kind
    };
    // One "usage" object; a member that is missing or no whole number reads 0.
    struct Usage {
        qint64 input = 0; // "input_tokens", the cached ones among them
        qint64 cached = 0;
        qint64 output = 0; // "output_tokens", the reasoning ones among them
        qint64 reasoning = 0;
        qint64 total = 0; // "total_tokens"
        bool operator==(const Usage&) const = default;
        // The request's tokens: its total, or where that is missing, its input and output.
        qint64 tokens() const;
        Usage since(const Usage& earlier) const; // each member's growth, never below 0
    };
    enum class Kind { tokenCount,
                      usageRecord };
    struct Record {
        Kind kind = Kind::tokenCount;
        std::optional<qint64> ms; // the line's time, milliseconds since 1970
        std::optional<Usage> last; // info.last_token_usage, or a record's usage
        std::optional<Usage> total; // info.total_token_usage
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
