/*
 * Reads JSON values with fixed rules about which types count, and reports an unsuitable one as
 * absent or as an empty list instead of failing.
 */
#include "Custom/JsonRead.h"

#include <QJsonArray>
#include <QLocale>

#include <cmath>

namespace JsonRead {

QString numberText(double value)
{
    // Below 1e15 a whole double converts to qint64 exactly, so 42.0 becomes "42". Larger values,
    // fractions such as 3.5 and non-finite ones take the general form below.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<QString> textLike(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return numberText(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return std::nullopt;
}

std::optional<QString> stringOnly(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

std::optional<double> number(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    return std::nullopt;
}

QList<QJsonObject> objects(const QJsonValue& value)
{
    if (!value.isArray())
        return {};
    QList<QJsonObject> result;
    for (const QJsonValue& element : value.toArray()) {
        // One element of another type discards the whole list, including objects already
        // collected.
        if (!element.isObject())
            return {};
        result << element.toObject();
    }
    return result;
}

} // namespace JsonRead
