/*
 * Serves the tab rows to the views and turns each new list into the smallest fitting kind of model
 * change. setRows resets the model when the set of tabs differs; otherwise it publishes moves and
 * then one data change over all the rows.
 */
#include "Settings/TabRowList.h"

#include "Custom/CustomWidget.h"

#include <QSet>

// A flat list: a valid parent is itself a row, and rows have no children.
int TabRowList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant TabRowList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case KeyRole: return row.tab.key();
    case TitleRole: return row.title;
    case SubtitleRole: return row.widget ? QStringLiteral("Custom widget") : QString();
    case SymbolRole: return row.symbol;
    case IsWidgetRole: return bool(row.widget);
    case ShownRole: return row.shown;
    // Worked out from the position, so a move changes it for rows whose own content stayed the
    // same.
    case CanMoveUpRole: return index.row() > 0;
    case CanMoveDownRole: return index.row() + 1 < m_rows.size();
    case WidgetRole: return QVariant::fromValue<QObject*>(row.widget.data());
    }
    return {};
}

QHash<int, QByteArray> TabRowList::roleNames() const
{
    return {{KeyRole, "key"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {SymbolRole, "symbol"}, {IsWidgetRole, "isWidget"}, {ShownRole, "shown"}, {CanMoveUpRole, "canMoveUp"}, {CanMoveDownRole, "canMoveDown"}, {WidgetRole, "widget"}};
}

QList<NotchTab> TabRowList::tabs() const
{
    QList<NotchTab> result;
    for (const Row& row : m_rows)
        result << row.tab;
    return result;
}

void TabRowList::setRows(const QList<Row>& rows)
{
    const QList<NotchTab> before = tabs();
    QList<NotchTab> after;
    for (const Row& row : rows)
        after << row.tab;
    // Order is left out of this comparison. A tab added or removed means a reset, after which
    // views build their rows anew.
    if (before.size() != after.size() || QSet<NotchTab>(before.begin(), before.end()) != QSet<NotchTab>(after.begin(), after.end())) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // The same tabs in a new order: move each into place, front to back.
    for (int i = 0; i < after.size(); ++i) {
        // Rows before i are already in place, so the search starts at i. From A, B, C to C, A, B,
        // C is found at 2 and moved to 0, after which A and B already stand right.
        const qsizetype from = tabs().indexOf(after.at(i), i);
        if (from == i)
            continue;
        // The row only ever moves towards the front, so the destination is simply i, without the
        // extra one Qt wants for moves down.
        beginMoveRows({}, int(from), int(from), {}, i);
        m_rows.move(from, i);
        endMoveRows();
    }
    // The moves carried the old contents along. Titles, symbols and shown flags are taken over
    // here, and the signal names no roles, so views read all of them again.
    m_rows = rows;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}
