#include "Usage/CodexLine.h"

#include "Usage/IsoDate.h"
#include "Usage/JsonLine.h"
#include "Usage/Needle.h"

#include <cmath>

using namespace JsonLine;

namespace {

const Needle tokenNeedle("token_count");

// The integer value of a JSON number read as a double, the fraction cut off; 0 beyond ±9e18.
qint64 integer(double number)
{
    if (!std::isfinite(number) || std::fabs(number) > 9.0e18)
        return 0;
    return qint64(number);
}

// The first member `key` of an object value, passed to `read`; true when there is none, or the
// value isn't an object, or `read` is content.
template <typename Read>
bool inObject(ondemand::value& value, Read&& read)
{
    ondemand::object object;
    if (value.get_object().get(object))
        return true;
    return members(object, read);
}

// info.last_token_usage.total_tokens
bool readInfo(ondemand::value& info, qint64& tokens)
{
    bool lastSeen = false;
    return inObject(info, [&](ondemand::raw_json_string key, ondemand::value& last) {
        if (key != "last_token_usage" || std::exchange(lastSeen, true))
            return true;
        bool totalSeen = false;
        return inObject(last, [&](ondemand::raw_json_string key, ondemand::value& total) {
            if (key != "total_tokens" || std::exchange(totalSeen, true))
                return true;
            bool malformed = false;
            tokens = integer(number(total, malformed).value_or(0));
            return !malformed;
        });
    });
}

bool readWindow(ondemand::value& value, std::optional<CodexLine::Window>& into)
{
    ondemand::object object;
    if (value.get_object().get(object))
        return true;
    bool malformed = false;
    bool usedSeen = false, minutesSeen = false, resetSeen = false, inSeen = false;
    std::optional<double> used;
    CodexLine::Window window;
    bool resetKnown = false; // "resets_at" is a number or a string
    const bool readable = members(object, [&](ondemand::raw_json_string key, ondemand::value& member) {
        if (key == "used_percent" && !std::exchange(usedSeen, true)) {
            used = number(member, malformed);
        } else if (key == "window_minutes" && !std::exchange(minutesSeen, true)) {
            if (const std::optional<double> minutes = number(member, malformed))
                window.minutes = integer(*minutes);
        } else if (key == "resets_at" && !std::exchange(resetSeen, true)) {
            std::string_view text;
            if (const std::optional<double> seconds = number(member, malformed)) {
                window.resetMs = qint64(*seconds * 1000.0);
                resetKnown = true;
            } else if (!malformed && !member.get_string().get(text)) {
                window.resetMs = IsoDate::msecs(view(text));
                resetKnown = true;
            }
        } else if (key == "resets_in_seconds" && !std::exchange(inSeen, true)) {
            window.resetsInSeconds = number(member, malformed);
        }
        return !malformed;
    });
    if (!readable)
        return false;
    if (resetKnown)
        window.resetsInSeconds.reset();
    if (used) {
        window.usedPercent = *used;
        into = window;
    }
    return true;
}

bool readRateLimits(ondemand::value& value, CodexLine::Record& record)
{
    ondemand::object object;
    if (value.get_object().get(object))
        return true;
    record.hasRateLimits = true;
    bool seen[3] = {};
    return members(object, [&](ondemand::raw_json_string key, ondemand::value& member) {
        if (key == "primary" && !std::exchange(seen[0], true))
            return readWindow(member, record.windows[0]);
        if (key == "secondary" && !std::exchange(seen[1], true))
            return readWindow(member, record.windows[1]);
        std::string_view plan;
        if (key == "plan_type" && !std::exchange(seen[2], true) && !member.get_string().get(plan))
            record.plan = QString::fromUtf8(plan.data(), qsizetype(plan.size()));
        return true;
    });
}

} // namespace

struct CodexLine::Parser : JsonLine::Parser { };

CodexLine::CodexLine()
    : m_parser(std::make_unique<Parser>())
{
}

CodexLine::~CodexLine() = default;

std::optional<CodexLine::Record> CodexLine::read(QByteArrayView line)
{
    ondemand::document document;
    ondemand::object root;
    if (!m_parser->open(line, tokenNeedle, document, root))
        return std::nullopt;

    Record record;
    bool timestampSeen = false, payloadSeen = false, isTokenCount = false;
    const bool readable = members(root, [&](ondemand::raw_json_string key, ondemand::value& value) {
        if (key == "timestamp" && !std::exchange(timestampSeen, true)) {
            std::string_view text;
            if (!value.get_string().get(text))
                record.ms = IsoDate::msecs(view(text));
        } else if (key == "payload" && !std::exchange(payloadSeen, true)) {
            ondemand::object payload;
            if (value.get_object().get(payload))
                return false;
            bool typeSeen = false, infoSeen = false, limitsSeen = false;
            return members(payload, [&](ondemand::raw_json_string key, ondemand::value& member) {
                std::string_view type;
                if (key == "type" && !std::exchange(typeSeen, true))
                    isTokenCount = !member.get_string().get(type) && type == "token_count";
                else if (key == "info" && !std::exchange(infoSeen, true))
                    return readInfo(member, record.tokens);
                else if (key == "rate_limits" && !std::exchange(limitsSeen, true))
                    return readRateLimits(member, record);
                return true;
            });
        }
        return true;
    });
    if (!readable || !atEnd(document) || !isTokenCount)
        return std::nullopt;
    return record;
}
