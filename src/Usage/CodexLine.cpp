/*
 * Turns one rollout line into a Record in a single forward pass over its JSON. read() picks the
 * word to search for, opens the line through the parser, and hands each known member to a helper
 * that fills one part of the record. A helper returns true for a value that is merely of another
 * type, so the rest of the line still counts, and false to give up the whole line. Since "type"
 * may stand before or after "payload", both kinds of line are collected alike, and which kind it
 * was is settled only after the last member.
 */
#include "Usage/CodexLine.h"

#include "Usage/IsoDate.h"
#include "Usage/JsonLine.h"
#include "Usage/Needle.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

using namespace JsonLine;

namespace {

const Needle tokenNeedle("token_count");
const Needle recordNeedle("token_usage_record");

// The integer value of a JSON number read as a double, the fraction cut off; 0 beyond ±9e18.
qint64 wholeNumber(double number)
{
    // Casting NaN, an infinity or a double outside the range of qint64 is undefined, so these are
    // turned away first; 9.0e18 lies just under the limit of 2^63, about 9.22e18.
    if (!std::isfinite(number) || std::fabs(number) > 9.0e18)
        return 0;
    return qint64(number);
}

// A count of tokens: a whole number, else 0.
qint64 count(double number) { return number == std::floor(number) ? wholeNumber(number) : 0; }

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

// A usage object's counts; `into` stays empty for a value that isn't an object.
bool readCodexUsage(ondemand::value& value, std::optional<CodexLine::Usage>& into)
{
    ondemand::object object;
    if (value.get_object().get(object))
        return true;
    CodexLine::Usage usage;
    // One flag for each entry of `fields`, in the same order; both must grow together.
    bool seen[5] = {};
    bool malformed = false;
    const std::pair<const char*, qint64*> fields[] = {{"input_tokens", &usage.input},
                                                      {"cached_input_tokens", &usage.cached},
                                                      {"output_tokens", &usage.output},
                                                      {"reasoning_output_tokens", &usage.reasoning},
                                                      {"total_tokens", &usage.total}};
    const bool readable = members(object, [&](ondemand::raw_json_string key, ondemand::value& member) {
        for (size_t i = 0; i < std::size(fields); ++i) {
            // The exchange marks the key as seen and returns the old flag, so of two
            // "input_tokens", 5 and then 9, the 5 stays. A value of 12.0 counts as 12, while 12.5
            // counts as 0.
            if (key == fields[i].first && !std::exchange(seen[i], true)) {
                *fields[i].second = count(number(member, malformed).value_or(0));
                break;
            }
        }
        return !malformed;
    });
    // Stored only once the whole object was read. An empty object therefore gives a usage of
    // zeros, which is not the same as no usage at all.
    if (readable)
        into = usage;
    return readable;
}

// info.last_token_usage and info.total_token_usage
bool readInfo(ondemand::value& info, CodexLine::Record& record)
{
    bool lastSeen = false, totalSeen = false;
    return inObject(info, [&](ondemand::raw_json_string key, ondemand::value& usage) {
        if (key == "last_token_usage" && !std::exchange(lastSeen, true))
            return readCodexUsage(usage, record.last);
        if (key == "total_token_usage" && !std::exchange(totalSeen, true))
            return readCodexUsage(usage, record.total);
        return true;
    });
}

// Collects one window and stores it only if it was readable to its end and had a numeric
// "used_percent"; a window with just its length or reset time leaves `into` empty, without failing
// the line.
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
            // Unlike a token count, a fraction is cut off here and doesn't void the number: 299.6
            // becomes 299.
            if (const std::optional<double> minutes = number(member, malformed))
                window.minutes = wholeNumber(*minutes);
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
    // Decided after the loop because the two keys may come in either order. A "resets_at" that is
    // neither a number nor a string leaves `resetKnown` false, and then "resets_in_seconds"
    // stands.
    if (resetKnown)
        window.resetsInSeconds.reset();
    if (used) {
        window.usedPercent = *used;
        into = window;
    }
    return true;
}

// Sets `hasRateLimits` as soon as the value proves to be an object, before its windows are looked
// at. Each window is read into its own slot, so a missing "primary" leaves slot 0 empty and
// doesn't move "secondary" forward.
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

// Defined only here, so that the header needs nothing of the JSON parser.
struct CodexLine::Parser : JsonLine::Parser { };

CodexLine::CodexLine()
    : m_parser(std::make_unique<Parser>())
{
}

// Must stay in this file: the unique_ptr can delete a Parser only where that type is complete.
CodexLine::~CodexLine() = default;

// Cached and reasoning tokens are already part of input and output, so adding them would count
// them twice. Input 900 with 600 cached and output 100 with 40 reasoning, without a total, give
// 1000.
qint64 CodexLine::Usage::tokens() const { return total > 0 ? total : input + output; }

CodexLine::Usage CodexLine::Usage::since(const Usage& earlier) const
{
    // Each member is held at 0 on its own, so a running total that started over, from 500 down to
    // 120, reads as no growth and not as -380.
    const auto growth = [](qint64 now, qint64 before) { return std::max<qint64>(now - before, 0); };
    return Usage{growth(input, earlier.input), growth(cached, earlier.cached), growth(output, earlier.output),
                 growth(reasoning, earlier.reasoning), growth(total, earlier.total)};
}

std::optional<CodexLine::Record> CodexLine::read(QByteArrayView line)
{
    ondemand::document document;
    ondemand::object root;
    // The word only chooses what to search for. The kind of the line is decided below by its
    // "type" members, as the word may also occur in some other text.
    const bool usageRecord = recordNeedle.foundIn(line);
    if (!m_parser->open(line, usageRecord ? recordNeedle : tokenNeedle, document, root))
        return std::nullopt;

    Record record;
    std::optional<Usage> usage; // a record's, wherever its type stands
    bool timestampSeen = false, typeSeen = false, payloadSeen = false, isTokenCount = false, isRecord = false;
    const bool readable = members(root, [&](ondemand::raw_json_string key, ondemand::value& value) {
        if (key == "timestamp" && !std::exchange(timestampSeen, true)) {
            std::string_view text;
            if (!value.get_string().get(text))
                record.ms = IsoDate::msecs(view(text));
        } else if (key == "type" && !std::exchange(typeSeen, true)) {
            std::string_view type;
            isRecord = !value.get_string().get(type) && type == "token_usage_record";
        } else if (key == "payload" && !std::exchange(payloadSeen, true)) {
            ondemand::object payload;
            // Stricter than the helpers: a payload that isn't an object drops the line, since
            // nothing in it could be used.
            if (value.get_object().get(payload))
                return false;
            // These flags belong to the payload's own keys; its "type" is a different member from
            // the root's and hides the outer flag of that name on purpose of scope alone.
            bool typeSeen = false, infoSeen = false, limitsSeen = false, usageSeen = false;
            return members(payload, [&](ondemand::raw_json_string key, ondemand::value& member) {
                std::string_view type;
                if (key == "type" && !std::exchange(typeSeen, true))
                    isTokenCount = !member.get_string().get(type) && type == "token_count";
                else if (key == "info" && !std::exchange(infoSeen, true))
                    return readInfo(member, record);
                else if (key == "rate_limits" && !std::exchange(limitsSeen, true))
                    return readRateLimits(member, record);
                else if (key == "usage" && !std::exchange(usageSeen, true))
                    return readCodexUsage(member, usage);
                return true;
            });
        }
        return true;
    });
    // The record is handed out only if every member was readable and nothing follows the root
    // object, so a damaged line gives nothing rather than half its figures.
    if (!readable || !atEnd(document))
        return std::nullopt;
    if (isRecord) {
        // A record stands for its request alone: nothing else of its payload is read.
        if (!usage)
            return std::nullopt;
        // A fresh record, because the pass may already have filled `record` with totals or rate
        // limits before the type was known.
        Record only;
        only.kind = Kind::usageRecord;
        only.ms = record.ms;
        only.last = usage;
        return only;
    }
    // A token count needs neither "info" nor "rate_limits" to be returned; callers must check each
    // optional member.
    if (!isTokenCount)
        return std::nullopt;
    return record;
}
