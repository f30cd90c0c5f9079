#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <utility>

// JSON objects whose members are written in a fixed order (QJsonObject sorts its keys), for the
// files that other programs and older versions of this one read.
namespace OrderedJson {

using Members = QList<std::pair<QString, QJsonValue>>;

// One value in compact form.
QByteArray value(const QJsonValue& value);

// `{"a":1,"b":2}`
QByteArray compactObject(const Members& members);

// A JSON array of pre-encoded elements: compact, or one element per block with two-space indents.
QByteArray compactArray(const QList<QByteArray>& elements);
QByteArray prettyArrayOfObjects(const QList<Members>& objects);

// Writes every "/" as "\/" (in compact JSON a slash can only stand inside a string).
QByteArray escapeSlashes(QByteArray json);

} // namespace OrderedJson
