/*
 * Sorts clipboard texts into kinds and converts history entries to and from their JSON form. The
 * kind is never stored: it is worked out from the text each time kind() is called, so a changed
 * rule applies to old entries as well. Decoding checks each array element by itself, so one bad
 * entry is left out without losing the others, and its original bytes can be handed back to the
 * caller.
 */
#include "Widgets/ClipItem.h"

#include "Support/StoredList.h"
#include "Widgets/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of the stored dates.
constexpr qint64 ReferenceEpochMs = 978307200000LL;

// One or two groups of three digits, so "#1a2" and "#1a2b3c" match, while "#1a2b" and a text
// without the "#" don't.
bool isHexColor(const QString& t)
{
    static const QRegularExpression re(QStringLiteral("^#(?:[0-9a-fA-F]{3}){1,2}$"));
    return re.match(t).hasMatch();
}

bool isLink(const QString& t)
{
    if (t.contains(u' '))
        return false;
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    if (!t.contains(u':') || url.scheme().isEmpty())
        return false;
    // QUrl turns a scheme into lower case, so url.scheme() would let "HTTP:" through; the part
    // before the first colon is taken from the text itself.
    const QString scheme = t.section(u':', 0, 0); // compared as written: "HTTP:" is not a link
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Several lines count as code once they hold a brace, a semicolon or two spaces in a row; a text
// of any shape does when it starts with one of the commands. "git status" is code, but "git" alone
// isn't, since the space belongs to the match.
bool isCode(const QString& t)
{
    if (t.contains(u'\n')
        && (t.contains(u'{') || t.contains(u';') || t.contains(QLatin1String("  "))))
        return true;
    for (const char* start : {"$ ", "git ", "npm ", "kubectl "})
        if (t.startsWith(QLatin1String(start)))
            return true;
    return false;
}

std::optional<ClipItem> decodeClipItem(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(QLatin1String("id"));
    const QJsonValue text = o.value(QLatin1String("text"));
    const QJsonValue date = o.value(QLatin1String("date"));
    const QJsonValue app = o.value(QLatin1String("app"));
    if (!id.isString() || !text.isString() || !date.isDouble())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    // QUuid also reads an id in braces, which has 38 characters. Only the bare form of 36, the one
    // idText() writes, is accepted.
    if (uuid.isNull() || id.toString().size() != 36)
        return std::nullopt;
    // A missing or null app leaves the entry without one; an app of another type rejects the whole
    // entry.
    if (!app.isUndefined() && !app.isNull() && !app.isString())
        return std::nullopt;
    // A date past what can be written back (or no number at all) is brought into range.
    const auto ms = StoredList::msFromSeconds(date.toDouble(), ReferenceEpochMs);
    if (!ms)
        return std::nullopt;
    ClipItem item;
    item.id = uuid;
    item.text = text.toString();
    item.date = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
    if (app.isString())
        item.app = app.toString();
    return item;
}

} // namespace

// The first test that matches wins, and plain text is what remains. Trimming comes first because
// the tests look at the very start and end: " #fff " is a colour.
ClipItem::Kind clipKind(const QString& text)
{
    const QString t = text.trimmed();
    if (isHexColor(t))
        return ClipItem::Kind::Color;
    if (isLink(t))
        return ClipItem::Kind::Link;
    if (isCode(t))
        return ClipItem::Kind::Code;
    return ClipItem::Kind::Text;
}

QString rawKind(ClipItem::Kind kind)
{
    switch (kind) {
    case ClipItem::Kind::Text: return QStringLiteral("text");
    case ClipItem::Kind::Link: return QStringLiteral("link");
    case ClipItem::Kind::Code: return QStringLiteral("code");
    case ClipItem::Kind::Color: return QStringLiteral("color");
    }
    return QStringLiteral("text");
}

ClipItem::Kind ClipItem::kind() const { return clipKind(text); }

QString ClipItem::idText() const { return id.toString(QUuid::WithoutBraces).toUpper(); }

QByteArray encodeClipItems(const QList<ClipItem>& items)
{
    QList<QByteArray> elements;
    elements.reserve(items.size());
    for (const ClipItem& item : items) {
        // A date 1500 ms after the start of 2001 is written as 1.5, and decodeClipItem() adds the
        // same epoch back.
        OrderedJson::Members members{
            {QStringLiteral("id"), item.idText()},
            {QStringLiteral("text"), item.text},
            {QStringLiteral("date"), double(item.date.toMSecsSinceEpoch() - ReferenceEpochMs) / 1000.0},
        };
        if (item.app)
            members.append({QStringLiteral("app"), *item.app});
        elements << OrderedJson::compactObject(members);
    }
    return OrderedJson::escapeSlashes(OrderedJson::compactArray(elements));
}

std::optional<QList<ClipItem>> decodeClipItems(const QByteArray& json, const QString& path, QByteArray* unread)
{
    // Emptied before parsing, so a caller's old bytes don't survive when the array can't be parsed
    // and nullopt is returned.
    if (unread)
        unread->clear();
    const auto array = StoredList::parseArray(json, path);
    if (!array)
        return std::nullopt;
    QList<qsizetype> skipped;
    QList<ClipItem> items = StoredList::decodeEach<ClipItem>(*array, decodeClipItem, path, &skipped);
    if (unread)
        *unread = StoredList::elementsAsWritten(json, *array, skipped);
    return items;
}
