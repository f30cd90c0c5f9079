/*
 * Converts saved items between JSON and LaterItem. Reading is strict for each element but lenient
 * for the list: an element with a wrong type or value is skipped whole, and its original text can
 * be handed back to the caller. Writing uses a fixed member order and the same forms of id, kind
 * and date that the reader accepts, so what is encoded here can be decoded again.
 */
#include "Widgets/LaterItem.h"

#include "Support/StoredList.h"
#include "Widgets/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// Digits at [from, from + count) as a number; -1 when any of them isn't an ASCII digit.
int digits(const QString& text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Internet date-time with whole seconds only ("2024-01-02T03:04:05Z" or with "+02:00"): a
// fraction is refused. Read by hand: a file of thousands of items is read on every change.
// An offset that moves the moment past year 9999 or before year 1 is clamped, so the date can
// be written back.
std::optional<QDateTime> parseCreated(const QString& text)
{
    // The two lengths are the form ending in Z and the form with an offset. Checking them first
    // keeps every fixed position below inside the text.
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    const auto at = [&](qsizetype i, char16_t c) { return text.at(i).unicode() == c; };
    if (!at(4, u'-') || !at(7, u'-') || !at(10, u'T') || !at(13, u':') || !at(16, u':'))
        return std::nullopt;
    const QDate date(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    const int h = digits(text, 11, 2), m = digits(text, 14, 2), sec = digits(text, 17, 2);
    // Bad digits in the time arrive as -1, which QTime::isValid refuses, as it does a leap second
    // written as 60.
    if (!date.isValid() || !QTime::isValid(h, m, sec))
        return std::nullopt;
    int offset = 0;
    if (text.size() == 20) {
        if (!at(19, u'Z'))
            return std::nullopt;
    } else {
        const int oh = digits(text, 20, 2), om = digits(text, 23, 2);
        if ((!at(19, u'+') && !at(19, u'-')) || !at(22, u':') || oh < 0 || om < 0 || oh > 23 || om > 59)
            return std::nullopt;
        offset = (oh * 60 + om) * 60 * (at(19, u'-') ? -1 : 1);
    }
    // The offset is how far local time is ahead of UTC, so it is subtracted: 03:04:05+02:00 has an
    // offset of 7200 seconds and becomes 01:04:05 UTC.
    return StoredList::bounded(QDateTime(date, QTime(h, m, sec), Qt::UTC).addSecs(-offset));
}

// An optional string member: absent or null is fine, any other type rejects the element.
bool optionalString(const QJsonObject& o, const char* key, std::optional<QString>& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Leaves `out` unset, so a null member is not written back by encodeLaterItems.
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

// All or nothing: one wrong member, even a single tag that isn't a string, rejects the element.
// Members with other names are ignored and don't reach the item.
std::optional<LaterItem> decodeLaterItem(const QJsonValue& value)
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
    // QUuid also reads an id in braces; 36 characters is the length without them, the form
    // idText() writes. An unreadable id comes back null and is refused together with the all-zero
    // one.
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
    // No host for a note without a link, nor for a link that QUrl can't read or that names no
    // host.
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

// The match is exact, case included, and there is no fallback kind: an unknown word makes
// decodeLaterItem reject the element.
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
    // Always 20 characters for years of four digits, as parseCreated requires; fractions of a
    // second are dropped. The quotes keep T and Z as plain letters in the format.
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
        // Optional members are left out when unset instead of being written as null, while an
        // empty string is still written.
        if (item.url)
            m.append({QStringLiteral("url"), *item.url});
        if (item.text)
            m.append({QStringLiteral("text"), *item.text});
        // Written even when empty, because the reader rejects an element without a tags array.
        m.append({QStringLiteral("tags"), QJsonArray::fromStringList(item.tags)});
        m.append({QStringLiteral("pinned"), item.pinned});
        m.append({QStringLiteral("created"), laterDateText(item.created)});
        if (item.source)
            m.append({QStringLiteral("source"), *item.source});
        objects << m;
    }
    return OrderedJson::prettyArrayOfObjects(objects);
}

// Returns nothing only when the array itself can't be parsed. Skipped elements still give a list,
// possibly an empty one, and `unread` then holds their text, so a caller that writes the list back
// can keep them.
std::optional<QList<LaterItem>> decodeLaterItems(const QByteArray& json, const QString& path, QByteArray* unread)
{
    // Cleared before parsing, so a failed read doesn't leave bytes from an earlier call.
    if (unread)
        unread->clear();
    const auto array = StoredList::parseArray(json, path);
    if (!array)
        return std::nullopt;
    QList<qsizetype> skipped;
    QList<LaterItem> items = StoredList::decodeEach<LaterItem>(*array, decodeLaterItem, path, &skipped);
    if (unread)
        *unread = StoredList::elementsAsWritten(json, *array, skipped);
    return items;
}

#include "moc_LaterItem.cpp"
