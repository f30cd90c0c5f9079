#pragma once

#include <QByteArrayView>

#include <simdjson.h>

class Needle;

#include <optional>
#include <vector>

// What the two log-line readers share: a line copied into a padded buffer for simdjson's
// On-Demand parser, a walk over an object's members, numbers. Internal to the Usage library.
namespace JsonLine {

namespace ondemand = simdjson::ondemand;

// The parser and the buffer a line is copied into, with the zero padding the parser reads past
// its end. One per thread.
struct Parser {
    ondemand::parser json;
    std::vector<char> padded;

    // The document of `line`; an error for a line that isn't JSON as far as a first pass sees.
    simdjson::simdjson_result<ondemand::document> iterate(QByteArrayView line);

    // The root object of `line` in `root`; false for a line without `needle` (turned away by a
    // byte search before any parsing) and for one whose root isn't an object.
    bool open(QByteArrayView line, const Needle& needle, ondemand::document& document, ondemand::object& root);
};

// Calls `member(key, value)` for each member of `object` in order; false as soon as the object
// turns out malformed or `member` returns false. Members `member` doesn't read are stepped over.
template <typename Member>
bool members(ondemand::object object, Member&& member)
{
    for (auto result : object) {
        ondemand::field field;
        if (std::move(result).get(field) || !member(field.key(), field.value()))
            return false;
    }
    return true;
}

// After the root value was read to its end: nothing follows it.
inline bool atEnd(ondemand::document& document)
{
    return document.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

// A JSON number as a double; nullopt for a value of another kind. A malformed number (one that
// the first pass can't tell from a good one) sets `malformed`: it spoils the line.
std::optional<double> number(ondemand::value& value, bool& malformed);

QByteArrayView view(std::string_view text);

} // namespace JsonLine
