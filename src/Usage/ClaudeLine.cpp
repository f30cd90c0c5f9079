#include "Usage/ClaudeLine.h"

#include "Usage/IsoDate.h"

#include <simdjson.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr QByteArrayView usageNeedle("\"usage\"");

QByteArrayView view(std::string_view text) { return QByteArrayView(text.data(), qsizetype(text.size())); }

// The integer value of a JSON number, the fraction cut off; 0 for a missing key or another kind.
qint64 integer(simdjson::dom::object object, std::string_view key)
{
    simdjson::dom::element value;
    if (object.at_key(key).get(value))
        return 0;
    int64_t whole;
    if (!value.get_int64().get(whole))
        return whole;
    double number;
    if (!value.get_double().get(number) && std::isfinite(number) && std::fabs(number) < 9.0e18)
        return qint64(number);
    return 0;
}

std::optional<QByteArrayView> text(simdjson::dom::object object, std::string_view key)
{
    std::string_view value;
    if (object.at_key(key).get_string().get(value))
        return std::nullopt;
    return view(value);
}

} // namespace

struct ClaudeLine::Parser {
    simdjson::dom::parser json;
    std::vector<char> padded; // the line with the zero padding the parser reads past its end
};

ClaudeLine::ClaudeLine()
    : m_parser(std::make_unique<Parser>())
{
}

ClaudeLine::~ClaudeLine() = default;

std::optional<ClaudeLine::Record> ClaudeLine::read(QByteArrayView line)
{
    if (!memmem(line.data(), size_t(line.size()), usageNeedle.data(), size_t(usageNeedle.size())))
        return std::nullopt;
    std::vector<char>& buffer = m_parser->padded;
    const size_t size = size_t(line.size());
    if (buffer.size() < size + simdjson::SIMDJSON_PADDING)
        buffer.resize(size + simdjson::SIMDJSON_PADDING);
    std::memcpy(buffer.data(), line.data(), size);
    std::memset(buffer.data() + size, 0, simdjson::SIMDJSON_PADDING);

    simdjson::dom::object root;
    if (m_parser->json.parse(buffer.data(), size, false).get_object().get(root))
        return std::nullopt;
    std::string_view type;
    if (root.at_key("type").get_string().get(type) || type != "assistant")
        return std::nullopt;
    simdjson::dom::object message;
    simdjson::dom::object usage;
    if (root.at_key("message").get_object().get(message) || message.at_key("usage").get_object().get(usage))
        return std::nullopt;
    const std::optional<QByteArrayView> timestamp = text(root, "timestamp");
    const std::optional<qint64> ms = timestamp ? IsoDate::msecs(*timestamp) : std::nullopt;
    if (!ms)
        return std::nullopt;
    const qint64 tokens = integer(usage, "input_tokens") + integer(usage, "output_tokens")
        + integer(usage, "cache_creation_input_tokens") + integer(usage, "cache_read_input_tokens");
    if (tokens <= 0)
        return std::nullopt;
    return Record { *ms, tokens, text(message, "id"), text(root, "requestId"), text(message, "model") };
}
