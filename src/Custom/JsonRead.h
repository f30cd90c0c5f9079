#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The four ways the widget output grammar reads a JSON value.
namespace JsonRead {

// A string unchanged; a number as its decimal text (42, 3.5); true and false as 1 and 0.
std::optional<QString> textLike(const QJsonValue& value);

// A string; anything else counts as absent.
std::optional<QString> stringOnly(const QJsonValue& value);

// A number; a boolean counts as 1 or 0; a string, even of digits, counts as absent.
std::optional<double> number(const QJsonValue& value);

// An array whose every element is an object; anything else gives an empty list.
QList<QJsonObject> objects(const QJsonValue& value);

// The decimal text of a number: whole numbers without a fraction, others in the shortest
// form that reads back as the same value.
QString numberText(double value);

} // namespace JsonRead
