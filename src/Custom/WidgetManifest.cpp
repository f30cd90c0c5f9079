/*
 * Turns the bytes of a widget.json into a WidgetManifest, or into a failure text naming the first
 * fault, and turns refresh intervals written as text into seconds. Decoding runs each key through
 * a small typed reader, looks for failures once all are read, and only then fills the manifest.
 * The refresh text is stored as written, so an interval that can't be read doesn't fail the
 * manifest; it gives nothing later, in statedInterval or parseInterval. The WidgetPaths helpers
 * serve both halves: isInsidePath checks the entry, parseDecimal reads the interval's number.
 */
#include "Custom/WidgetManifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <cmath>

namespace WidgetPaths {

bool isPlainName(const QString& name)
{
    // A NUL would cut the name short wherever it is passed on as a C string.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool isInsidePath(const QString& relative)
{
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')))
        return false;
    // The split keeps empty parts, so "a//b" and "a/" each yield an empty component and are
    // refused. "a/../b" is refused too, although it would resolve inside the folder: no path is
    // resolved here, only its parts are looked at.
    const QStringList parts = relative.split(QLatin1Char('/'));
    return std::all_of(parts.begin(), parts.end(), isPlainName);
}

std::optional<double> parseDecimal(const QString& text)
{
    static const QRegularExpression plain(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    // The pattern sets no limit on the exponent, so "1e999" gets this far and is turned down here.
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace WidgetPaths

namespace {

QString wrongType(const QString& key, const char* expected)
{
    return QStringLiteral("\"%1\" must be %2.").arg(key, QLatin1String(expected));
}

// Reads an optional key of the given JSON type; null and absent give nothing.
Result<std::optional<QJsonValue>> optionalKey(const QJsonObject& object, const QString& key,
                                              QJsonValue::Type type, const char* expected)
{
    // The result has two levels: a failure for a wrong type, and an empty optional for a key that
    // is absent or null. Types must match exactly, so the string "5" is no number.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QJsonValue>();
    if (value.type() != type)
        return fail(wrongType(key, expected));
    return std::optional<QJsonValue>(value);
}

// Checks presence and type only: an empty string is returned as a success.
Result<QString> requiredString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fail(QStringLiteral("The key \"%1\" is missing.").arg(key));
    if (!value.isString())
        return fail(wrongType(key, "a string"));
    return value.toString();
}

Result<std::optional<QString>> optionalString(const QJsonObject& object, const QString& key)
{
    const auto value = optionalKey(object, key, QJsonValue::String, "a string");
    if (!value)
        return std::unexpected(value.error());
    // The first star opens the Result, the second the optional inside it.
    if (!*value)
        return std::optional<QString>();
    return std::optional<QString>((*value)->toString());
}

} // namespace

Result<WidgetManifest> WidgetManifest::decode(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(QStringLiteral("%1 at offset %2.").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        return fail(QStringLiteral("The top level must be a JSON object."));
    const QJsonObject object = document.object();

    WidgetManifest manifest;
    auto id = optionalString(object, QStringLiteral("id"));
    auto title = requiredString(object, QStringLiteral("title"));
    auto icon = optionalString(object, QStringLiteral("icon"));
    auto entry = requiredString(object, QStringLiteral("entry"));
    auto refresh = optionalString(object, QStringLiteral("refresh"));
    auto timeout = optionalKey(object, QStringLiteral("timeout"), QJsonValue::Double, "a number");
    auto secrets = optionalKey(object, QStringLiteral("secrets"), QJsonValue::Array, "an array of strings");
    // The order of this list decides which fault is reported: with "title" missing and "icon" a
    // number, the sentence is about "title". A new key needs an entry here, since its result is
    // dereferenced below without another check.
    for (const Failure* f : {id ? nullptr : &id.error(), title ? nullptr : &title.error(),
                             icon ? nullptr : &icon.error(), entry ? nullptr : &entry.error(),
                             refresh ? nullptr : &refresh.error(), timeout ? nullptr : &timeout.error(),
                             secrets ? nullptr : &secrets.error()}) {
        if (f)
            return std::unexpected(*f);
    }
    // Every result holds a value from here on. For optional keys that value is itself an optional,
    // so absence carries over into the manifest.
    manifest.id = *id;
    manifest.title = *title;
    manifest.icon = *icon;
    manifest.entry = *entry;
    manifest.refresh = *refresh;
    if (*timeout)
        manifest.timeout = (*timeout)->toDouble();
    // An absent key leaves the field unset, while [] sets it to an empty list. A null inside the
    // array is refused, unlike a null in place of the array.
    if (*secrets) {
        QStringList names;
        for (const QJsonValue& element : (*secrets)->toArray()) {
            if (!element.isString())
                return fail(wrongType(QStringLiteral("secrets"), "an array of strings"));
            names << element.toString();
        }
        manifest.secrets = names;
    }
    // An empty entry skips this check and decodes as it is, so users of a manifest have to expect
    // one, as they do with a placeholder.
    if (!manifest.entry.isEmpty() && !WidgetPaths::isInsidePath(manifest.entry))
        return fail(QStringLiteral("\"entry\" must be a path inside the widget folder."));
    return manifest;
}

WidgetManifest WidgetManifest::placeholder(const QString& folderName)
{
    WidgetManifest manifest;
    manifest.title = folderName;
    return manifest;
}

std::optional<double> WidgetManifest::parseInterval(const std::optional<QString>& text)
{
    const auto seconds = statedInterval(text);
    if (!seconds)
        return std::nullopt;
    // The floor also lifts zero and negative intervals: "-5m" is stated as -300 and comes out as
    // 2.
    return std::max(*seconds, 2.0);
}

std::optional<double> WidgetManifest::statedInterval(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = *text;
    // Just blanks and tabs are trimmed, and only at the ends: "5 m" leaves "5 " before the unit,
    // which parseDecimal refuses.
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!trimmed.isEmpty() && blank(trimmed.front()))
        trimmed.remove(0, 1);
    while (!trimmed.isEmpty() && blank(trimmed.back()))
        trimmed.chop(1);
    trimmed = trimmed.toLower();
    if (trimmed.isEmpty())
        return std::nullopt;

    // The last character picks the factor: "1.5m" gives 1.5 × 60 = 90. Case doesn't matter, as the
    // text is lower-cased by now.
    std::optional<double> seconds;
    const QChar unit = trimmed.back();
    const double factor = unit == u's' ? 1 : unit == u'm' ? 60
        : unit == u'h'                                    ? 3600
                                                          : 0;
    if (factor > 0) {
        if (const auto number = WidgetPaths::parseDecimal(trimmed.chopped(1)))
            seconds = *number * factor;
    }
    // Without a unit the whole text is read as seconds, so "90" gives 90. Text such as "5ms" fails
    // both readings and gives nothing.
    if (!seconds)
        seconds = WidgetPaths::parseDecimal(trimmed);
    if (!seconds)
        return std::nullopt;
    // Nothing refreshes less than once a year; a longer interval is a typo, and one far longer
    // would overflow the scheduler's milliseconds (a huge number of hours is not even finite).
    constexpr double year = 365.0 * 24 * 3600;
    // Exactly 8760h, or 31,536,000 seconds, still passes. There is no lower bound here, so
    // negative values reach the caller.
    if (!std::isfinite(*seconds) || *seconds > year)
        return std::nullopt;
    return *seconds;
}
