#include "Widgets/LaterItem.h"

#include "Widgets/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {

std::optional<QDateTime> parseCreated(const QString& text)
{
    // Internet date-time with whole seconds only: a fraction is refused.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

// An optional string member: absent or null is fine, any other type rejects the element.
bool optionalString(const QJsonObject& o, const char* key, std::optional<QString>& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

std::optional<LaterItem> decodeOne(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(QLatin1String("id"));
    const QJsonValue kind = o.value(QLatin1String("kind"));
    const QJsonValue title = o.value(QLatin1String("title"));
    const QJsonValue tags = o.value(QLatin1String("tags"));
    const QJsonValue pinned = o.value(QLatin1String("pinned"));
    const QJsonValue created = o.value(QLatin1String("created"));
    if (!id.isString() || !kind.isString() || !title.isString() || !tags.isArray() || !pinned.isBool()
        || !created.isString())
        return std::nullopt;

    LaterItem item;
    item.id = QUuid::fromString(id.toString());
    const auto parsedKind = LaterItem::kindFromRaw(kind.toString());
    const auto date = parseCreated(created.toString());
    if (item.id.isNull() || id.toString().size() != 36 || !parsedKind || !date)
        return std::nullopt;
    item.kind = *parsedKind;
    item.title = title.toString();
    item.pinned = pinned.toBool();
    item.created = *date;
    for (const QJsonValue& tag : tags.toArray()) {
        if (!tag.isString())
            return std::nullopt;
        item.tags << tag.toString();
    }
    if (!optionalString(o, "url", item.url) || !optionalString(o, "text", item.text)
        || !optionalString(o, "source", item.source))
        return std::nullopt;
    return item;
}

} // namespace

std::optional<QString> LaterItem::host() const
{
    if (!url)
        return std::nullopt;
    const QUrl parsed(*url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    QString h = parsed.host();
    if (h.startsWith(QLatin1String("www.")))
        h.remove(0, 4);
    return h;
}

QString LaterItem::idText() const { return id.toString(QUuid::WithoutBraces).toUpper(); }

QString LaterItem::raw(Kind kind) { return kind == Kind::Link ? QStringLiteral("link") : QStringLiteral("note"); }

std::optional<LaterItem::Kind> LaterItem::kindFromRaw(const QString& raw)
{
    if (raw == QLatin1String("link"))
        return Kind::Link;
    if (raw == QLatin1String("note"))
        return Kind::Note;
    return std::nullopt;
}

QString laterDateText(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QByteArray encodeLaterItems(const QList<LaterItem>& items)
{
    QList<OrderedJson::Members> objects;
    objects.reserve(items.size());
    for (const LaterItem& item : items) {
        OrderedJson::Members m{
            {QStringLiteral("id"), item.idText()},
            {QStringLiteral("kind"), LaterItem::raw(item.kind)},
            {QStringLiteral("title"), item.title},
        };
        if (item.url)
            m.append({QStringLiteral("url"), *item.url});
        if (item.text)
            m.append({QStringLiteral("text"), *item.text});
        m.append({QStringLiteral("tags"), QJsonArray::fromStringList(item.tags)});
        m.append({QStringLiteral("pinned"), item.pinned});
        m.append({QStringLiteral("created"), laterDateText(item.created)});
        if (item.source)
            m.append({QStringLiteral("source"), *item.source});
        objects << m;
    }
    return OrderedJson::prettyArrayOfObjects(objects);
}

std::optional<QList<LaterItem>> decodeLaterItems(const QByteArray& json)
{
    return OrderedJson::decodeArray<LaterItem>(json, decodeOne);
}

#include "moc_LaterItem.cpp"
