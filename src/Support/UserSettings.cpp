/*
 * Turns values stored as JSON into typed settings and keeps the registry of the settings declared.
 * Each `read` overload checks the stored value's kind, then the limits its setting sets, and gives
 * back the value or nullopt with `problem` worded to follow the setting's name. On a clean read
 * `problem` is left as the caller passed it. The registry is an append-only list, in order of
 * declaration, beside two sets of keys that flag settings as read at use or shown as stored.
 * `declare` fills the list, and the lookups scan it by key or by setting.
 */
#include "Support/UserSettings.h"
#include "Support/PaneSetting.h"

#include <QJsonArray>
#include <QSet>

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <cmath>

namespace UserSettings {

namespace {

// The phrases carry their own article because they are dropped straight into "holds %1, not %2".
// Undefined, which is what Qt gives for a key that isn't there, comes out as "nothing", apart from
// a stored null.
QString kindOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool: return QStringLiteral("a Boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("text");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("a dictionary");
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

// Text stored where a number belongs gives "holds text, not a number". Both places are filled by
// one `arg` call, so neither phrase is searched for markers of its own.
QString notA(const char* wanted, const QJsonValue& stored)
{
    return QStringLiteral("holds %1, not %2").arg(kindOf(stored), QLatin1String(wanted));
}

} // namespace

// Nothing is converted: a stored 0 or 1 is a number and is refused, as is the text "true".
std::optional<bool> read(const Setting<bool>&, const QJsonValue& stored, QString& problem)
{
    if (stored.isBool())
        return stored.toBool();
    problem = notA("a Boolean", stored);
    return std::nullopt;
}

std::optional<int> read(const Setting<int>& s, const QJsonValue& stored, QString& problem)
{
    if (!stored.isDouble()) {
        problem = notA("a number", stored);
        return std::nullopt;
    }
    const double value = stored.toDouble();
    // JSON has one number type, so whole numbers arrive as doubles too: 3.0 passes as 3, while 2.5
    // is refused rather than rounded.
    if (value != std::trunc(value)) {
        problem = QStringLiteral("holds %1, not a whole number").arg(value);
        return std::nullopt;
    }
    // The range is checked on the double, before the cast: 1e300 is whole but has no int value,
    // and converting it first would be undefined. Both bounds are allowed values.
    if (value >= s.min && value <= s.max)
        return int(value);
    problem = QStringLiteral("holds %1, outside %2 to %3").arg(value).arg(s.min).arg(s.max);
    return std::nullopt;
}

std::optional<double> read(const Setting<double>& s, const QJsonValue& stored, QString& problem)
{
    if (!stored.isDouble()) {
        problem = notA("a number", stored);
        return std::nullopt;
    }
    const double value = stored.toDouble();
    if (value >= s.min && value <= s.max)
        return value;
    problem = QStringLiteral("holds %1, outside %2 to %3").arg(value).arg(s.min).arg(s.max);
    return std::nullopt;
}

std::optional<QString> read(const Setting<QString>& s, const QJsonValue& stored, QString& problem)
{
    if (!stored.isString()) {
        problem = notA("text", stored);
        return std::nullopt;
    }
    const QString value = stored.toString();
    // An empty `allowed` means that any text will do; otherwise the match is exact, upper and
    // lower case included.
    if (s.allowed.empty() || std::find(s.allowed.begin(), s.allowed.end(), value) != s.allowed.end())
        return value;
    problem = QStringLiteral("holds \"%1\", which it doesn't know").arg(value);
    return std::nullopt;
}

// The one overload that can return a value and set `problem` too, so a caller has to judge failure
// by the nullopt, not by the message. With skipping allowed, ["a", 3, "b", null] gives a and b and
// a problem naming elements 2, 4; a list with no text at all gives an empty list.
std::optional<QStringList> read(const Setting<QStringList>& s, const QJsonValue& stored, QString& problem)
{
    if (!stored.isArray()) {
        problem = notA("a list", stored);
        return std::nullopt;
    }
    const QJsonArray array = stored.toArray();
    QStringList out;
    QList<qsizetype> skipped;
    for (qsizetype i = 0; i < array.size(); ++i) {
        // Positions are counted from 1, for the person reading the message.
        if (array.at(i).isString())
            out << array.at(i).toString();
        else
            skipped << i + 1;
    }
    if (skipped.isEmpty())
        return out;
    QStringList numbers;
    for (qsizetype n : skipped)
        numbers << QString::number(n);
    if (s.elements == ListElements::allOrNone) {
        problem = QStringLiteral("holds a list whose element %1 isn't text").arg(numbers.first());
        return std::nullopt;
    }
    // The list stands: what the log says is what was done with it.
    problem = skipped.size() == 1
        ? QStringLiteral("holds element %1 that isn't text: skipped it and kept the rest").arg(numbers.first())
        : QStringLiteral("holds elements %1 that aren't text: skipped them and kept the rest").arg(numbers.join(QStringLiteral(", ")));
    return out;
}

std::optional<QJsonObject> read(const Setting<QJsonObject>&, const QJsonValue& stored, QString& problem)
{
    if (stored.isObject())
        return stored.toObject();
    problem = notA("a dictionary", stored);
    return std::nullopt;
}

QJsonValue toJson(const QStringList& value) { return QJsonArray::fromStringList(value); }

namespace {

// Built on the first call, so a declaration that runs during static initialisation finds the list
// ready whatever the order of the translation units.
QList<AnySetting>& declared()
{
    static QList<AnySetting> list;
    return list;
}

// Holds views, not copies: the characters of a key must outlive the set.
QSet<QStringView>& atUse()
{
    static QSet<QStringView> keys;
    return keys;
}

QSet<QStringView>& asStored()
{
    static QSet<QStringView> keys;
    return keys;
}

} // namespace

const QList<AnySetting>& all() { return declared(); }

bool shownAsStored(const AnySetting& setting) { return asStored().contains(keyOf(setting)); }

// The result is true even when the key was marked before; marking twice changes nothing.
bool markShownAsStored(const AnySetting& setting)
{
    asStored().insert(keyOf(setting));
    return true;
}

bool readAtUse(const AnySetting& setting) { return atUse().contains(keyOf(setting)); }

bool markReadAtUse(const AnySetting& setting)
{
    atUse().insert(keyOf(setting));
    return true;
}

QStringView keyOf(const AnySetting& setting)
{
    return std::visit([](const auto* s) { return s->key; }, setting);
}

int indexOf(QStringView key)
{
    const QList<AnySetting>& list = declared();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (keyOf(list.at(i)) == key)
            return int(i);
    return -1;
}

// Compares the setting itself, the pointer and its type, where the overload above compares the
// key's text.
int indexOf(const AnySetting& setting) { return int(declared().indexOf(setting)); }

int declare(const AnySetting& setting)
{
    // Checked by key, so two settings of different types under one key collide as well.
    if (indexOf(keyOf(setting)) >= 0) {
        // Two readers of one key would each read it their own way: no process runs with that.
        std::fprintf(stderr, "halvane: the setting \"%s\" is declared twice\n", keyOf(setting).toUtf8().constData());
        std::abort();
    }
    declared().append(setting);
    return int(declared().size() - 1);
}

} // namespace UserSettings
