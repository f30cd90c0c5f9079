/*
 * Converts between Status and text by linear search in two constant tables. raw() and fromRaw()
 * read the same table in opposite directions, so what one writes the other reads back, while
 * fromLoose() has its own wider vocabulary.
 */
#include "Support/Status.h"

#include <array>
#include <utility>

namespace StatusTone {

namespace {

constexpr std::array<std::pair<Status, QStringView>, 5> statusRawValues{{
    {Status::ok, u"ok"},
    {Status::warning, u"warning"},
    {Status::critical, u"critical"},
    {Status::running, u"running"},
    {Status::neutral, u"neutral"},
}};

// Keys must be lower case, since fromLoose() lowers the word before comparing. "neutral" needs no
// row: it reaches the fallback.
constexpr std::array<std::pair<QStringView, Status>, 19> looseWords{{
    {u"ok", Status::ok},
    {u"success", Status::ok},
    {u"passed", Status::ok},
    {u"good", Status::ok},
    {u"green", Status::ok},
    {u"warning", Status::warning},
    {u"warn", Status::warning},
    {u"yellow", Status::warning},
    {u"draft", Status::warning},
    {u"critical", Status::critical},
    {u"error", Status::critical},
    {u"failed", Status::critical},
    {u"bad", Status::critical},
    {u"red", Status::critical},
    {u"running", Status::running},
    {u"pending", Status::running},
    {u"busy", Status::running},
    {u"blue", Status::running},
    {u"info", Status::running},
}};

} // namespace

QString raw(Status status)
{
    for (const auto& [value, text] : statusRawValues)
        if (value == status)
            return text.toString();
    // Reached only by a value without a row in statusRawValues; its text would then read back as
    // neutral.
    return QStringLiteral("neutral");
}

std::optional<Status> fromRaw(QStringView text)
{
    for (const auto& [value, rawText] : statusRawValues)
        if (rawText == text)
            return value;
    return std::nullopt;
}

std::optional<Status> fromLoose(const std::optional<QString>& word)
{
    if (!word)
        return std::nullopt;
    const QString lower = word->toLower();
    // Without this check an empty word would end up neutral.
    if (lower.isEmpty())
        return std::nullopt;
    for (const auto& [text, value] : looseWords)
        if (text == lower)
            return value;
    // "Failed" matches as "failed" and gives critical; " failed" keeps its space and lands here.
    return Status::neutral;
}

} // namespace StatusTone
