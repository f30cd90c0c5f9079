#pragma once

#include "Widgets/LaterItem.h"
#include "Widgets/LaterStore.h"
#include "Support/SyncedRows.h"
#include "Widgets/TransientText.h"

#include <QColor>
#include <QPointer>

#include <optional>

// A filter chip of the Later tab: "All", "Links", "Notes", then one per tag.
struct LaterChip {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT FINAL)
    Q_PROPERTY(bool on MEMBER on CONSTANT FINAL)
    Q_PROPERTY(bool hasColor MEMBER hasColor CONSTANT FINAL)
    Q_PROPERTY(QColor color MEMBER color CONSTANT FINAL)

public:
    QString title;
    bool on = false;
    bool hasColor = false;
    QColor color;
    bool operator==(const LaterChip&) const = default;
};

// The Later tab: the draft that is both the text to save and the search, the exclusive kind and
// tag filters, the one expanded note, the status message, and the shown rows (the store's
// filtered list, pinned first, then newest). Every change to the list goes through the store.
// Each showing of the tab makes a new one, so it starts empty.
class LaterTabModel : public SyncedRows<LaterItem> {
    Q_OBJECT
    Q_PROPERTY(LaterStore* store READ store WRITE setStore NOTIFY storeChanged FINAL)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged FINAL)
    Q_PROPERTY(QList<LaterChip> chips READ chips NOTIFY chipsChanged FINAL)
    Q_PROPERTY(QStringList tags READ tags NOTIFY chipsChanged FINAL)
    Q_PROPERTY(QString expanded READ expanded NOTIFY expandedChanged FINAL)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool storeEmpty READ storeEmpty NOTIFY shownChanged FINAL)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY shownChanged FINAL)
    Q_PROPERTY(int shownLinks READ shownLinks NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString noMatch READ noMatch NOTIFY shownChanged FINAL)
    Q_PROPERTY(bool canCapture READ canCapture NOTIFY storeChanged FINAL)
    Q_PROPERTY(bool keyHeld READ keyHeld NOTIFY keyHeldChanged FINAL)
    Q_PROPERTY(bool closeTabs READ closeTabs WRITE setCloseTabs NOTIFY closeTabsChanged FINAL)

public:
    enum Role {
        ItemRole = Qt::UserRole + 1,
        IdRole,
        TitleRole,
        PinnedRole,
        TagsRole,
        AgeRole,
        LeadRole,
        LetterRole,
        TileRole,
        IsLinkRole,
        TextRole,
        HelpRole,
    };

    explicit LaterTabModel(QObject* parent = nullptr);

    LaterStore* store() const { return m_store; }
    void setStore(LaterStore* store);

    const QString& draft() const { return m_draft; }
    void setDraft(const QString& draft);
    QList<LaterChip> chips() const;
    const QStringList& tags() const { return m_tags; }
    QString expanded() const { return m_expanded; }
    QString status() const { return m_status.text(); }
    void setStatusLife(int ms) { m_status.setLife(ms); }
    bool storeEmpty() const;
    int shownCount() const { return rowCount(); }
    int shownLinks() const;
    QString noMatch() const;
    bool canCapture() const;
    // Whether the app holds the key that moves the browser's tab here (off with no store).
    bool keyHeld() const { return m_store && m_store->keyHeld(); }
    // Whether saving the browser's tabs closes them, in the store's settings (off with no store).
    bool closeTabs() const;
    void setCloseTabs(bool on);

    // Chips by their place in `chips`: "All" clears both filters, a kind or tag chip sets its
    // filter and clears the other, the lit one turns off.
    Q_INVOKABLE void tapChip(int index);
    // Return: saves the draft as typed; false (draft kept, no message) when it was blank.
    Q_INVOKABLE bool save();
    // Moves the browser's current tab, or all tabs of its front window, into the list.
    Q_INVOKABLE void capture(bool allTabs);
    // A row click: a link opens, a note expands (closing any other) or collapses.
    Q_INVOKABLE void tapRow(const QString& id);
    // Opens every shown link, in list order.
    Q_INVOKABLE void openLinks() const;
    Q_INVOKABLE void togglePin(const QString& id);
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void open(const QString& id) const;
    Q_INVOKABLE void copy(const QString& id) const;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void storeChanged();
    void keyHeldChanged();
    void draftChanged();
    void chipsChanged();
    void expandedChanged();
    void statusChanged();
    void shownChanged();
    void closeTabsChanged();

private:
    void storeItemsChanged();
    void refresh();
    std::optional<LaterItem> find(const QString& id) const;

    QPointer<LaterStore> m_store;
    QMetaObject::Connection m_closeTabsFollowed; // the store's settings, while it has one
    QString m_draft;
    QStringList m_tags; // every tag in use, for the chips
    std::optional<QString> m_tag;
    std::optional<LaterItem::Kind> m_kind;
    QString m_expanded;
    TransientText m_status{2500};
    bool m_noticed = false; // the store said something during the current save
};

Q_DECLARE_METATYPE(LaterChip)
