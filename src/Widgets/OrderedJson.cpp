#include "Widgets/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace OrderedJson {

namespace {

// A string Qt's writer would leave as it is apart from '"' and '\\': no control characters, no
// surrogates (a lone one needs Qt's own handling).
bool plainString(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.isSurrogate())
            return false;
    return true;
}

void appendPlainString(QByteArray& out, const QString& text)
{
    out += '"';
    for (const char c : text.toUtf8()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

QByteArray viaDocument(const QJsonValue& v)
{
    // QJsonDocument only writes arrays and objects: wrap the value and cut the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

QByteArray value(const QJsonValue& v)
{
    // The common values are written directly: a document per value made large files slow to
    // save, and later.json is saved on every change by the app and by `brask later`.
    if (v.isBool())
        return v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    if (v.isString() && plainString(v.toString())) {
        QByteArray out;
        appendPlainString(out, v.toString());
        return out;
    }
    if (v.isArray()) {
        const QJsonArray array = v.toArray();
        QByteArray out = "[";
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i)
                out += ',';
            out += value(array.at(i));
        }
        return out + ']';
    }
    return viaDocument(v);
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
