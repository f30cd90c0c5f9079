/*
 * Walks a transcript line's JSON once and gathers what a usage record needs. `read` opens the line
 * and goes through the root's members, handing "message" to `readMessage`, which hands "usage" to
 * `readUsage` to add up the tokens. Each callback returns false to give the whole line up and true
 * to go on, also for keys it ignores. The record is put together after the walk, once the end of
 * the document has been checked.
 */
#include "Usage/ClaudeLine.h"

#include "Usage/IsoDate.h"
#include "Usage/JsonLine.h"
#include "Usage/Needle.h"

#include <cmath>

using namespace JsonLine;

namespace {

// The quotes are part of what is searched for. A match can also sit elsewhere in the line, so
// `read` still asks for `usageSeen`.
const Needle usageNeedle("\"usage\"");

// The raw token can carry the white space that follows the number, so that goes first. "-12 "
// passes; "1.5", "1e3" and a lone "-" don't.
bool integerSyntax(std::string_view token)
{
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\r' || token.back() == '\n'))
        token.remove_suffix(1);
    if (!token.empty() && token.front() == '-')
        token.remove_prefix(1);
    return !token.empty() && token.find_first_not_of("0123456789") == std::string_view::npos;
}

// The integer value of a JSON number, the fraction cut off; 0 for another kind, a fraction
// beyond ±9e18 or an integer beyond 63 bits; nullopt for a malformed number or an integer
// beyond 64 bits.
std::optional<qint64> integer(ondemand::value& value)
{
    int64_t whole;
    if (!value.get_int64().get(whole))
        return whole;
    uint64_t large;
    if (!value.get_uint64().get(large))
        return 0;
    // Both integer reads have failed by now, so a token that still looks like an integer is too
    // large or badly written, such as 012.
    if (integerSyntax(value.raw_json_token()))
        return std::nullopt;
    bool malformed = false;
    const std::optional<double> fraction = number(value, malformed);
    if (malformed)
        return std::nullopt;
    // The bound lies just under the largest qint64, about 9.22e18, because casting a double beyond
    // that is undefined. 12.7 gives 12.
    return fraction && std::isfinite(*fraction) && std::fabs(*fraction) < 9.0e18 ? qint64(*fraction) : 0;
}

// A member's text, nullopt when it isn't a string; the first of a repeated key counts.
void text(std::optional<std::string_view>& into, bool& seen, ondemand::value& value)
{
    // The key is used up even if its first value isn't a string; a later repeat doesn't stand in
    // for it.
    if (std::exchange(seen, true))
        return;
    std::string_view string;
    if (!value.get_string().get(string))
        into = string;
}

// The flags stand apart from the values because a key can be seen without giving any text.
struct Message {
    std::optional<std::string_view> id;
    std::optional<std::string_view> model;
    bool idSeen = false;
    bool modelSeen = false;
    bool usageSeen = false;
    qint64 tokens = 0;
};

// Input 10, output 5 and cache read 100 make 115; a key that is absent adds nothing. A count that
// `integer` can't read fails the whole line rather than leaving a sum that is too low.
bool readUsage(ondemand::object usage, qint64& tokens)
{
    static constexpr std::string_view keys[]
        = {"input_tokens", "output_tokens", "cache_creation_input_tokens", "cache_read_input_tokens"};
    bool seen[std::size(keys)] = {};
    return members(usage, [&](ondemand::raw_json_string key, ondemand::value& value) {
        for (size_t i = 0; i < std::size(keys); ++i) {
            if (key == keys[i]) {
                if (std::exchange(seen[i], true))
                    return true;
                const std::optional<qint64> count = integer(value);
                tokens += count.value_or(0);
                return count.has_value();
            }
        }
        return true;
    });
}

bool readMessage(ondemand::object object, Message& message)
{
    return members(object, [&](ondemand::raw_json_string key, ondemand::value& value) {
        if (key == "id") {
            text(message.id, message.idSeen, value);
        } else if (key == "model") {
            text(message.model, message.modelSeen, value);
        } else if (key == "usage" && !std::exchange(message.usageSeen, true)) {
            // A first "usage" that isn't an object fails the line; a repeated one skips this
            // branch and is ignored.
            ondemand::object usage;
            return !value.get_object().get(usage) && readUsage(usage, message.tokens);
        }
        return true;
    });
}

} // namespace

struct ClaudeLine::Parser : JsonLine::Parser { };

ClaudeLine::ClaudeLine()
    : m_parser(std::make_unique<Parser>())
{
}

// Defined here, where `Parser` is complete, as the `unique_ptr` needs that to delete it.
ClaudeLine::~ClaudeLine() = default;

std::optional<ClaudeLine::Record> ClaudeLine::read(QByteArrayView line)
{
    ondemand::document document;
    ondemand::object root;
    if (!m_parser->open(line, usageNeedle, document, root))
        return std::nullopt;

    bool typeSeen = false, timestampSeen = false, messageSeen = false, requestSeen = false;
    std::optional<std::string_view> timestamp, requestId;
    Message message;
    const bool readable = members(root, [&](ondemand::raw_json_string key, ondemand::value& value) {
        if (key == "type") {
            if (std::exchange(typeSeen, true))
                return true;
            std::string_view type;
            // Any other type ends the walk at once, so `typeSeen` on a readable line means
            // "assistant".
            return !value.get_string().get(type) && type == "assistant";
        }
        if (key == "timestamp") {
            text(timestamp, timestampSeen, value);
            // A timestamp is required, so one that isn't text ends the walk; a bad "requestId"
            // merely stays empty.
            return timestamp.has_value();
        }
        if (key == "message") {
            if (std::exchange(messageSeen, true))
                return true;
            ondemand::object object;
            return !value.get_object().get(object) && readMessage(object, message);
        }
        if (key == "requestId")
            text(requestId, requestSeen, value);
        return true;
    });
    // The walk can succeed without meeting the required keys, hence the flags.
    if (!readable || !atEnd(document) || !typeSeen || !message.usageSeen || !timestamp)
        return std::nullopt;
    const std::optional<qint64> ms = IsoDate::msecs(view(*timestamp));
    if (!ms || message.tokens <= 0)
        return std::nullopt;
    auto optionalView = [](const std::optional<std::string_view>& text) {
        return text ? std::optional(view(*text)) : std::nullopt;
    };
    return Record{*ms, message.tokens, optionalView(message.id), optionalView(requestId), optionalView(message.model)};
}
