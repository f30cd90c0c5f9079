/*
 * Declares the object QML binds to for the clip-cycle strip, and the value type that carries one
 * card to it. QML sets the store and the cycle, then reads the derived properties, which all share
 * the one changed() signal. The cards are copies, so they stay as they were built while the
 * history moves on.
 */
#pragma once

#include "Widgets/ClipItem.h"
#include "Widgets/ClipboardStore.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariant>

// One card of the cycle strip.
struct CycleCard {
    // The properties can be CONSTANT because a card isn't updated in place: after changed() the
    // reader fetches new cards.
    Q_GADGET
    Q_PROPERTY(QString itemId MEMBER itemId CONSTANT)
    Q_PROPERTY(int number MEMBER number CONSTANT)
    Q_PROPERTY(bool selected MEMBER selected CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    Q_PROPERTY(bool isCode MEMBER isCode CONSTANT)
    Q_PROPERTY(bool isColor MEMBER isColor CONSTANT)
    Q_PROPERTY(QColor swatch MEMBER swatch CONSTANT)

public:
    QString itemId;
    // A card built for index 0 gets number 1; the 0 here remains only in the blank card that
    // preview() returns for an empty history.
    int number = 0; // 1-based position in the history
    bool selected = false;
    QString text;
    QString symbol;
    bool isCode = false;
    bool isColor = false;
    // Use it only when isColor is set: other cards usually carry plain grey, and a blank card an
    // invalid colour.
    QColor swatch;
    bool operator==(const CycleCard&) const = default;
};

// What the clip-cycle overlay shows for the history and the cycle's index: the cards around the
// selected entry, its preview, its position and source.
class ClipCycleCards : public QObject {
    Q_OBJECT
    Q_PROPERTY(ClipboardStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QVariant cycle READ cycle WRITE setCycle NOTIFY changed) // NotchModel.clipCycle
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QList<CycleCard> cards READ cards NOTIFY changed)
    Q_PROPERTY(CycleCard preview READ preview NOTIFY changed)
    Q_PROPERTY(QString previewText READ previewText NOTIFY changed)
    Q_PROPERTY(QString position READ position NOTIFY changed)
    Q_PROPERTY(QString source READ source NOTIFY changed)

public:
    explicit ClipCycleCards(QObject* parent = nullptr);

    ClipboardStore* store() const { return m_store; }
    // The store is not owned; null is allowed and shows as an empty history.
    void setStore(ClipboardStore* store);
    QVariant cycle() const { return m_cycle; }
    void setCycle(const QVariant& cycle);

    bool empty() const;
    QList<CycleCard> cards() const;
    CycleCard preview() const;
    QString previewText() const;
    QString position() const;
    QString source() const;

signals:
    void storeChanged();
    void changed();

private:
    // Use the reference at once rather than keeping it, since the history behind it can change.
    const QList<ClipItem>& items() const;
    // A 0-based index into items(), to be used only when that list isn't empty.
    int selected() const;
    static CycleCard card(const ClipItem& item, int index, bool selected);

    // Becomes null by itself if the store is destroyed, and items() then answers an empty list.
    QPointer<ClipboardStore> m_store;
    // Invalid or null while there is no index, otherwise read as an int.
    QVariant m_cycle;
};

// Lets a card be held in a QVariant.
Q_DECLARE_METATYPE(CycleCard)
