#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// A JSON document that keeps the order of object members and the exact text of numbers and
// strings, so that editing another program's file changes only the members we touch
// (QJsonObject sorts its keys and rewrites numbers).
class JsonTree {
public:
    enum class Kind { scalar,
                      array,
                      object };

    // A valid JSON text; nothing for anything else.
    static std::optional<JsonTree> parse(const QByteArray& text);
    static JsonTree object();
    static JsonTree array();
    static JsonTree from(const QJsonValue& value);

    Kind kind() const { return m_kind; }
    bool isObject() const { return m_kind == Kind::object; }
    bool isArray() const { return m_kind == Kind::array; }

    // The scalar's value (a string, number, Boolean or null); Undefined for arrays and objects.
    QJsonValue value() const;

    // Object members, in file order. A key written twice counts as its last occurrence, which is
    // the one read, replaced and removed; the earlier ones stay as they were.
    const JsonTree* member(const QString& key) const;
    JsonTree* member(const QString& key);
    QStringList keys() const;
    void set(const QString& key, JsonTree value); // replaces in place, or appends
    void remove(const QString& key);
    bool isEmpty() const;

    // Array elements.
    QList<JsonTree>& items() { return m_items; }
    const QList<JsonTree>& items() const { return m_items; }

    // The member as a string, when it is one.
    std::optional<QString> string(const QString& key) const;

    // The tree without the object members that are empty lists or objects, or become so.
    JsonTree withoutEmpty() const;

    // Two-space indented text with a final line feed; slashes are not escaped.
    QByteArray pretty() const;

    bool operator==(const JsonTree&) const = default;

private:
    void write(QByteArray& out, int depth) const;

    Kind m_kind = Kind::scalar;
    QByteArray m_raw = "null"; // a scalar's exact text
    QList<JsonTree> m_items;
    QList<std::pair<QString, JsonTree>> m_members;

    friend class JsonTreeReader;
};
