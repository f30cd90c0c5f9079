#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// One entry of the clipboard history.
struct ClipItem {
    Q_GADGET
    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QDateTime date MEMBER date CONSTANT)
    Q_PROPERTY(QString app READ appText CONSTANT)
    Q_PROPERTY(Kind kind READ kind CONSTANT)

public:
    // The order is the order of the Clipboard tab's filter chips.
    enum class Kind { Text,
                      Link,
                      Code,
                      Color };
    Q_ENUM(Kind)

    QUuid id;
    QString text;
    QDateTime date;
    std::optional<QString> app;

    Kind kind() const;
    QString idText() const;
    QString appText() const { return app.value_or(QString()); }

    bool operator==(const ClipItem&) const = default;
};

Q_DECLARE_METATYPE(ClipItem)

// Kind from the text alone; only the text trimmed at both ends is looked at.
ClipItem::Kind clipKind(const QString& text);
QString rawKind(ClipItem::Kind kind); // "text", "link", "code", "color"

// `clipboard.json`: a compact array of {"id","text","date","app"}; dates are seconds since
// 2001-01-01 UTC. An element that can't be read is skipped (and logged, naming `path`);
// nullopt only when the bytes aren't a JSON array at all.
QByteArray encodeClipItems(const QList<ClipItem>& items);
// `unread`, when given, gets the elements that couldn't be read, exactly as the file holds them
// (StoredList::elementsAsWritten), for the store to keep aside before it writes the file.
std::optional<QList<ClipItem>> decodeClipItems(const QByteArray& json, const QString& path, QByteArray* unread = nullptr);
