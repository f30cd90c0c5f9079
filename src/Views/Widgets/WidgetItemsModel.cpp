/*
 * Presents either the tiles or the rows of one WidgetContent as a flat list model, chosen by a
 * flag. Changing the content or the flag resets the model and then emits contentChanged, which
 * also announces the new count.
 */
#include "Views/Widgets/WidgetItemsModel.h"

WidgetItemsModel::WidgetItemsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void WidgetItemsModel::setContent(const WidgetContent& content)
{
    if (content.tiles == m_content.tiles && content.rows == m_content.rows)
        return;
    beginResetModel();
    m_content = content;
    endResetModel();
    emit contentChanged();
}

void WidgetItemsModel::setTiles(bool tiles)
{
    if (tiles == m_tiles)
        return;
    beginResetModel();
    m_tiles = tiles;
    endResetModel();
    emit contentChanged();
}

int WidgetItemsModel::count() const { return int(m_tiles ? m_content.tiles.size() : m_content.rows.size()); }

// Entries have no children, so a valid parent gives 0.
int WidgetItemsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant WidgetItemsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::UserRole || index.parent().isValid() || index.row() < 0 || index.row() >= count())
        return {};
    return m_tiles ? QVariant::fromValue(m_content.tiles.at(index.row())) : QVariant::fromValue(m_content.rows.at(index.row()));
}

// Delegates read the whole entry as modelData, the one role data() answers.
QHash<int, QByteArray> WidgetItemsModel::roleNames() const { return {{Qt::UserRole, "modelData"}}; }
