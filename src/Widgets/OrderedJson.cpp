#include "Widgets/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace OrderedJson {

QByteArray value(const QJsonValue& v)
{
    // QJsonDocument only writes arrays and objects: wrap the value and cut the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray compactObject(const Members& members)
{
    QByteArray out = "{";
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i)
            out += ',';
        out += value(members[i].first) + ':' + value(members[i].second);
    }
    return out + '}';
}

QByteArray compactArray(const QList<QByteArray>& elements)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i)
            out += ',';
        out += elements[i];
    }
    return out + ']';
}

QByteArray prettyArrayOfObjects(const QList<Members>& objects)
{
    if (objects.isEmpty())
        return "[\n\n]";
    QByteArray out = "[\n";
    for (qsizetype i = 0; i < objects.size(); ++i) {
        out += "  {\n";
        const Members& members = objects[i];
        for (qsizetype m = 0; m < members.size(); ++m) {
            out += "    " + value(members[m].first) + " : " + value(members[m].second);
            out += m + 1 < members.size() ? ",\n" : "\n";
        }
        out += i + 1 < objects.size() ? "  },\n" : "  }\n";
    }
    return out + ']';
}

QByteArray escapeSlashes(QByteArray json) { return json.replace("/", "\\/"); }

} // namespace OrderedJson
