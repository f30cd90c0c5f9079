/*
 * Serves the ranked entries to the view as a flat list, one role for each value a row shows. The
 * list is either swapped whole through a model reset or changed one row at a time. Section titles
 * aren't stored: they are worked out from the neighbouring row at each read.
 */
#include "Command/CommandResultList.h"

#include "Support/VisibleText.h"

CommandResultList::CommandResultList(QObject* parent)
    : QAbstractListModel(parent)
{
}

int CommandResultList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant CommandResultList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CommandItem& item = m_items.at(index.row());
    switch (role) {
    // A result often shows what came from outside (a page's title, a copied text, a file's name).
    case TitleRole: return item.titleAsWritten ? VisibleText::literal(item.title) : VisibleText::shown(item.title);
    case SubtitleRole: return VisibleText::shown(item.subtitle);
    case SymbolRole: return item.symbol;
    case TintRole: return item.tint;
    case HintRole: return item.hint;
    case HeaderRole: return header(m_items, index.row());
    case IsAnswerRole: return item.group == CommandItem::Group::Answer;
    default: return {};
    }
}

QHash<int, QByteArray> CommandResultList::roleNames() const
{
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {SymbolRole, "symbol"}, {TintRole, "tint"}, {HintRole, "hint"}, {HeaderRole, "header"}, {IsAnswerRole, "isAnswer"}};
}

void CommandResultList::setItems(const QList<CommandItem>& items)
{
    beginResetModel();
    m_items = items;
    endResetModel();
}

void CommandResultList::replace(int row, const CommandItem& item)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row] = item;
    // Naming no roles announces the whole row. The row below isn't announced although its header
    // depends on this row's group, so a replacement has to keep the group.
    emit dataChanged(index(row), index(row));
}

QString CommandResultList::header(const QList<CommandItem>& items, int row)
{
    const CommandItem::Group group = items.at(row).group;
    // Groups A, A, B give titles at rows 0 and 2 and nothing at row 1.
    if (group == CommandItem::Group::Answer || (row > 0 && items.at(row - 1).group == group))
        return {};
    return CommandItem::groupTitle(group);
}
