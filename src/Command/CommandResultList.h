#pragma once

#include "Command/CommandItem.h"

#include <QAbstractListModel>
#include <QList>

// The command bar's ranked entries as the view lists them. A row knows whether it opens a
// section (its group differs from the row above and isn't the answer), so the view never
// compares groups itself.
class CommandResultList : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1,
                SubtitleRole,
                SymbolRole,
                TintRole,
                HintRole,
                HeaderRole,
                IsAnswerRole };

    explicit CommandResultList(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<CommandItem>& items() const { return m_items; }
    void setItems(const QList<CommandItem>& items);
    // Swaps one row for another in place (the answer that arrived).
    void replace(int row, const CommandItem& item);

    // The section title row `row` opens, or "" when it continues the section above.
    static QString header(const QList<CommandItem>& items, int row);

private:
    QList<CommandItem> m_items;
};
