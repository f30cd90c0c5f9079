#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// One note or link of the Later list.
struct LaterItem {
    Q_GADGET
    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(Kind kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString url READ urlText CONSTANT)
    Q_PROPERTY(QString text READ textText CONSTANT)
    Q_PROPERTY(QStringList tags MEMBER tags CONSTANT)
    Q_PROPERTY(bool pinned MEMBER pinned CONSTANT)
    Q_PROPERTY(QDateTime created MEMBER created CONSTANT)
    Q_PROPERTY(QString host READ hostText CONSTANT)

public:
    enum class Kind { Link,
                      Note };
    Q_ENUM(Kind)

    QUuid id;
    Kind kind = Kind::Note;
    QString title;
    std::optional<QString> url;
    std::optional<QString> text;
    QStringList tags;
    bool pinned = false;
    QDateTime created;
    std::optional<QString> source;

    // The url's host without a leading "www.", when the url has one.
    std::optional<QString> host() const;

    QString idText() const; // upper-case standard form
    QString urlText() const { return url.value_or(QString()); }
    QString textText() const { return text.value_or(QString()); }
    QString hostText() const { return host().value_or(QString()); }

    static QString raw(Kind kind); // "link", "note"
    static std::optional<Kind> kindFromRaw(const QString& raw);

    bool operator==(const LaterItem&) const = default;
};

Q_DECLARE_METATYPE(LaterItem)

// "created" in later.json and in `brask later list --json`: UTC, whole seconds, "Z".
QString laterDateText(const QDateTime& date);

// later.json: a pretty-printed array with slashes left unescaped, members in a fixed order.
// An element that can't be read is skipped (and logged, naming `path`); nullopt only when the
// bytes aren't a JSON array at all.
QByteArray encodeLaterItems(const QList<LaterItem>& items);
// `unread`, when given, gets the elements that couldn't be read, exactly as the file holds them
// (StoredList::elementsAsWritten), for the store to keep aside before it writes the file.
std::optional<QList<LaterItem>> decodeLaterItems(const QByteArray& json, const QString& path, QByteArray* unread = nullptr);
