/*
 * Backs a flat list model whose newest entry is row 0, telling views about each change between the
 * begin and end calls.
 */
#include "Widgets/QuickToolsHistory.h"

void QuickToolsHistory::prepend(const QuickToolsResult& result, int limit)
{
    beginInsertRows({}, 0, 0);
    m_items.prepend(result);
    endInsertRows();
    if (m_items.size() > limit) {
        // The new row is already in: with a limit of 5 and a full list there are 6 items, so row 5
        // alone goes.
        beginRemoveRows({}, limit, int(m_items.size()) - 1);
        m_items.resize(limit);
        endRemoveRows();
    }
}

int QuickToolsHistory::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant QuickToolsHistory::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QuickToolsResult& item = m_items.at(index.row());
    switch (role) {
    case InputRole:
        return item.input;
    case OutputRole:
        return item.output;
    default:
        return {};
    }
}

QHash<int, QByteArray> QuickToolsHistory::roleNames() const
{
    return {{InputRole, "input"}, {OutputRole, "output"}};
}
