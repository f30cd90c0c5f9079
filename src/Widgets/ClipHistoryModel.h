#pragma once

#include "Widgets/ClipItem.h"
#include "Widgets/ClipboardStore.h"
#include "Support/SyncedRows.h"
#include "Widgets/TransientText.h"

#include <QColor>
#include <QPointer>
#include <QStringList>

#include <optional>

// A filter chip of the Clipboard tab.
struct ClipChip {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT FINAL)
    Q_PROPERTY(int count MEMBER count CONSTANT FINAL)
    Q_PROPERTY(bool on MEMBER on CONSTANT FINAL)
    Q_PROPERTY(int filter MEMBER filter CONSTANT FINAL)

public:
    QString title;
    int count = 0;
    bool on = false;
    int filter = 0; // a ClipHistoryModel::Filter, handed back to tap()
    bool operator==(const ClipChip&) const = default;
};

// The Clipboard tab's rows: the history in its order, or only the entries of the kind filtered
// to, with the chips that count each kind. The filter and the "Copied" mark are the tab's own
// and start afresh with every tab.
class ClipHistoryModel : public SyncedRows<ClipItem> {
    Q_OBJECT
    Q_PROPERTY(ClipboardStore* store READ store WRITE setStore NOTIFY storeChanged FINAL)
    Q_PROPERTY(int total READ total NOTIFY countsChanged FINAL)
    Q_PROPERTY(QList<ClipChip> chips READ chips NOTIFY countsChanged FINAL)
    Q_PROPERTY(QString copied READ copied NOTIFY copiedChanged FINAL)
    // The cycle badge's help: what the cycle key does in this session.
    Q_PROPERTY(QString cycleTip READ cycleTip CONSTANT FINAL)
    // The cycle badge's key caps: the key bound in this session, none where nothing is.
    Q_PROPERTY(QStringList cycleKeys READ cycleKeys CONSTANT FINAL)

public:
    enum class Filter { All,
                        Text,
                        Link,
                        Code,
                        Color };
    Q_ENUM(Filter)

    enum Role {
        ItemRole = Qt::UserRole + 1,
        IdRole,
        TextRole,
        TitleRole,
        HostRole,
        AppRole,
        AgeRole,
        CharsRole,
        TooltipRole,
        LinkRole,
        SymbolRole,
        IsLinkRole,
        IsCodeRole,
        IsColorRole,
        SwatchRole,
    };

    explicit ClipHistoryModel(QObject* parent = nullptr);

    ClipboardStore* store() const { return m_store; }
    void setStore(ClipboardStore* store);

    int total() const { return int(m_all.size()); }
    QList<ClipChip> chips() const;
    Filter filter() const { return m_filter; }
    QString copied() const { return m_copied.text(); }
    static QString cycleTip();
    static QStringList cycleKeys();
    void setCopiedLife(int ms) { m_copied.setLife(ms); }

    // A chip was tapped: "All" clears the filter, the lit chip turns it off, any other sets it.
    Q_INVOKABLE void tap(int filter);
    // Copies the entry back and marks it "Copied" for 1.4 s.
    Q_INVOKABLE void copy(const QString& id);
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void openLink(const QString& id) const;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void storeChanged();
    void countsChanged();
    void copiedChanged();

private:
    void refresh();
    std::optional<ClipItem> find(const QString& id) const;

    QPointer<ClipboardStore> m_store;
    QList<ClipItem> m_all;
    Filter m_filter = Filter::All;
    TransientText m_copied{1400};
};

Q_DECLARE_METATYPE(ClipChip)
