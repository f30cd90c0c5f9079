/*
 * Prepares log lines for simdjson and reads values out of them. The parsed document points into
 * the parser's buffer, so the next iterate call on the same Parser invalidates it.
 */
#include "Usage/JsonLine.h"

#include "Usage/Needle.h"

#include <cstring>

namespace JsonLine {

simdjson::simdjson_result<ondemand::document> Parser::iterate(QByteArrayView line)
{
    const size_t size = size_t(line.size());
    // The buffer only grows, so later lines reuse its memory.
    if (padded.size() < size + simdjson::SIMDJSON_PADDING)
        padded.resize(size + simdjson::SIMDJSON_PADDING);
    if (size > 0)
        std::memcpy(padded.data(), line.data(), size);
    // Clears what a longer earlier line left behind this one.
    std::memset(padded.data() + size, 0, simdjson::SIMDJSON_PADDING);
    return json.iterate(padded.data(), size, padded.size());
}

bool Parser::open(QByteArrayView line, const Needle& needle, ondemand::document& document, ondemand::object& root)
{
    return needle.foundIn(line) && !iterate(line).get(document) && !document.get_object().get(root);
}

std::optional<double> number(ondemand::value& value, bool& malformed)
{
    double result;
    const simdjson::error_code error = value.get_double().get(result);
    if (!error)
        return result;
    // Another kind of value is merely absent; other errors spoil the line.
    if (error != simdjson::INCORRECT_TYPE)
        malformed = true;
    return std::nullopt;
}

QByteArrayView view(std::string_view text) { return QByteArrayView(text.data(), qsizetype(text.size())); }

} // namespace JsonLine
