/*
 * Holds JSON as a tree that can be edited and written back with the order of members, repeated
 * keys and the exact spelling of numbers and strings kept. Parsing first lets Qt judge the text,
 * then applies stricter checks, and only then lets the reader split it, so the reader depends on
 * both having passed. Scalars stay as raw source bytes and are decoded only when their value is
 * asked for. Edits work on the member and item lists, and the writer lays the tree out afresh, so
 * the original spacing is not kept.
 */
#include "Agents/Hooks/JsonTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

// Reads text that QJsonDocument has already accepted, so it only has to split it, never to
// judge it.
class JsonTreeReader {
public:
    explicit JsonTreeReader(const QByteArray& text)
        : m_text(text)
    {
    }

    // Reads one value at m_at and leaves m_at just behind it; nested values recurse and carry on
    // from the same position.
    JsonTree value()
    {
        skipSpace();
        JsonTree tree;
        const char c = peek();
        if (c == '{') {
            tree.m_kind = JsonTree::Kind::object;
            ++m_at;
            // Spaces are skipped before each look at the next character, which also covers `{ }`.
            // The loop ends only at the closing brace, so it relies on the text having been
            // accepted before.
            while (skipSpace(), peek() != '}') {
                const QString key = decode(stringToken());
                skipSpace();
                ++m_at; // ':'
                tree.m_members.append({key, value()});
                skipSpace();
                if (peek() == ',')
                    ++m_at;
            }
            ++m_at;
        } else if (c == '[') {
            tree.m_kind = JsonTree::Kind::array;
            ++m_at;
            while (skipSpace(), peek() != ']') {
                tree.m_items.append(value());
                skipSpace();
                if (peek() == ',')
                    ++m_at;
            }
            ++m_at;
        } else if (c == '"') {
            // The raw token keeps its quotes and escapes, so an unedited string is written back
            // byte for byte.
            tree.m_raw = stringToken();
        } else {
            // Numbers, true, false and null run up to the next delimiter: `1.50,` gives the raw
            // text 1.50 and keeps its last zero.
            const qsizetype start = m_at;
            while (m_at < m_text.size() && !QByteArrayView(",]} \t\r\n").contains(m_text.at(m_at)))
                ++m_at;
            tree.m_raw = m_text.mid(start, m_at - start);
        }
        return tree;
    }

    static QString decode(const QByteArray& stringToken)
    {
        // The token is wrapped in an array so that Qt can parse it as a whole document and resolve
        // the escapes.
        return QJsonDocument::fromJson("[" + stringToken + "]").array().at(0).toString();
    }

private:
    // Gives a zero byte at the end of the text, so callers can look ahead without a bounds check.
    char peek() const { return m_at < m_text.size() ? m_text.at(m_at) : '\0'; }

    void skipSpace()
    {
        while (m_at < m_text.size() && QByteArrayView(" \t\r\n").contains(m_text.at(m_at)))
            ++m_at;
    }

    QByteArray stringToken()
    {
        const qsizetype start = m_at++;
        while (m_at < m_text.size() && m_text.at(m_at) != '"')
            m_at += m_text.at(m_at) == '\\' ? 2 : 1;
        ++m_at;
        return m_text.mid(start, m_at - start);
    }

    // Only a reference: the text has to outlive the reader, as it does in JsonTree::parse.
    const QByteArray& m_text;
    qsizetype m_at = 0;
};

namespace {

// What QJsonDocument lets through and JSON forbids: a control character or an unknown escape
// inside a string, a number such as "1." or ".5". Checked on text QJsonDocument has accepted.
bool breaksJsonRules(const QByteArray& text)
{
    // Anchored, so the whole run of number characters must match: "1." fails because a point needs
    // digits after it, and ".5" because it needs one before.
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?)")));
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar c = uchar(text.at(i));
        if (inString) {
            if (c == '\\') {
                // The ++i also consumes the escaped character, so an escaped quote doesn't end the
                // string.
                if (!QByteArrayView("\"\\/bfnrtu").contains(i + 1 < text.size() ? text.at(++i) : '\0'))
                    return true;
            } else if (c == '"') {
                inString = false;
            } else if (c < 0x20) {
                return true;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
            qsizetype end = i;
            while (end < text.size() && QByteArrayView("0123456789+-.eE").contains(text.at(end)))
                ++end;
            if (!number.match(QString::fromLatin1(text.mid(i, end - i))).hasMatch())
                return true;
            // The loop adds one itself, so this continues right behind the number.
            i = end - 1;
        }
    }
    return false;
}

} // namespace

std::optional<JsonTree> JsonTree::parse(const QByteArray& text)
{
    QJsonParseError error{};
    QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || breaksJsonRules(text))
        return std::nullopt;
    return JsonTreeReader(text).value();
}

JsonTree JsonTree::object()
{
    JsonTree tree;
    tree.m_kind = Kind::object;
    return tree;
}

JsonTree JsonTree::array()
{
    JsonTree tree;
    tree.m_kind = Kind::array;
    return tree;
}

JsonTree JsonTree::from(const QJsonValue& value)
{
    if (value.isObject()) {
        JsonTree tree = object();
        const QJsonObject members = value.toObject();
        // QJsonObject keeps its keys sorted, so members built this way come in key order, not in
        // the order they were inserted.
        for (auto it = members.begin(); it != members.end(); ++it)
            tree.m_members.append({it.key(), from(it.value())});
        return tree;
    }
    if (value.isArray()) {
        JsonTree tree = array();
        for (const QJsonValue& item : value.toArray())
            tree.m_items.append(from(item));
        return tree;
    }
    JsonTree tree;
    // Qt does the escaping and number formatting: 5 becomes `[5]`, and cutting off the brackets
    // leaves the raw text 5.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    tree.m_raw = wrapped.mid(1, wrapped.size() - 2);
    return tree;
}

QJsonValue JsonTree::value() const
{
    // Objects and arrays have no raw text to decode, so they give Undefined.
    if (m_kind != Kind::scalar)
        return QJsonValue::Undefined;
    return QJsonDocument::fromJson("[" + m_raw + "]").array().at(0);
}

const JsonTree* JsonTree::member(const QString& key) const
{
    // Searches from the end, so the last of repeated keys wins: in `{"a":1,"a":2}` this finds 2.
    for (qsizetype i = m_members.size() - 1; i >= 0; --i)
        if (m_members.at(i).first == key)
            return &m_members.at(i).second;
    return nullptr;
}

JsonTree* JsonTree::member(const QString& key)
{
    // Non-const access, so a list shared with a copy of this tree detaches before we write.
    for (qsizetype i = m_members.size() - 1; i >= 0; --i)
        if (m_members[i].first == key)
            return &m_members[i].second;
    return nullptr;
}

// Each key is listed once, at the place where it first appears.
QStringList JsonTree::keys() const
{
    QStringList result;
    for (const auto& [key, value] : m_members)
        if (!result.contains(key))
            result << key;
    return result;
}

void JsonTree::set(const QString& key, JsonTree value)
{
    // An existing member is replaced where it stands, so an edit doesn't reorder the user's file;
    // a new key goes to the end.
    if (JsonTree* existing = member(key))
        *existing = std::move(value);
    else
        m_members.append({key, std::move(value)});
}

void JsonTree::remove(const QString& key)
{
    for (qsizetype i = m_members.size() - 1; i >= 0; --i) {
        if (m_members.at(i).first == key) {
            m_members.removeAt(i);
            return;
        }
    }
}

// A scalar has no items and so counts as empty here; callers that mean containers check the kind
// first, as withoutEmpty does.
bool JsonTree::isEmpty() const { return isObject() ? m_members.isEmpty() : m_items.isEmpty(); }

// Works from the inside out, so `{"a":{"b":{}}}` loses b, then the emptied a, and ends as `{}`.
// Array items are cleaned but never dropped, which keeps their positions.
JsonTree JsonTree::withoutEmpty() const
{
    JsonTree tree = *this;
    for (JsonTree& item : tree.m_items)
        item = item.withoutEmpty();
    tree.m_members.clear();
    for (const auto& [key, value] : m_members) {
        JsonTree kept = value.withoutEmpty();
        if (kept.kind() == Kind::scalar || !kept.isEmpty())
            tree.m_members.append({key, std::move(kept)});
    }
    return tree;
}

// A missing key and a value that isn't a string both give nothing; an empty string is still
// returned.
std::optional<QString> JsonTree::string(const QString& key) const
{
    const JsonTree* found = member(key);
    if (!found)
        return std::nullopt;
    const QJsonValue value = found->value();
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QByteArray JsonTree::pretty() const
{
    QByteArray out;
    write(out, 0);
    out += '\n';
    return out;
}

void JsonTree::write(QByteArray& out, int depth) const
{
    // Two spaces per level: children of the top level get 2, and its closing bracket 0.
    const QByteArray inner((depth + 1) * 2, ' ');
    const QByteArray outer(depth * 2, ' ');
    if (m_kind == Kind::scalar) {
        out += m_raw;
    } else if (m_kind == Kind::array) {
        if (m_items.isEmpty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            out += inner;
            m_items.at(i).write(out, depth + 1);
            out += i + 1 < m_items.size() ? ",\n" : "\n";
        }
        out += outer + ']';
    } else {
        if (m_members.isEmpty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        for (qsizetype i = 0; i < m_members.size(); ++i) {
            // The key is stored decoded, so it is turned back into a quoted and escaped JSON
            // string here.
            out += inner + JsonTree::from(m_members.at(i).first).m_raw + ": ";
            m_members.at(i).second.write(out, depth + 1);
            out += i + 1 < m_members.size() ? ",\n" : "\n";
        }
        out += outer + '}';
    }
}
