/*
 * Serves the key rows to a list view and carries their state across rebuilds. setRows matches old
 * and new rows by identity, copies the three flags over and returns the identities it didn't find;
 * update then changes one row's flags in place. Names and titles from outside are escaped before
 * they go into Markdown text.
 */
#include "Settings/WidgetKeyList.h"

#include "Custom/WidgetSecrets.h"
#include "Settings/MarkdownText.h"
#include "Support/VisibleText.h"

int WidgetKeyList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant WidgetKeyList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case NameRole: return row.name;
    // The key's name is what the widget's script reads from its environment: it reads as written.
    case TitleRole: return MarkdownText::escaped(VisibleText::shown(WidgetSecrets::label(row.name, row.widgetId)));
    case SubtitleRole:
        return MarkdownText::escaped(VisibleText::literal(row.name)) + QStringLiteral(" · used by ")
            + MarkdownText::escaped(VisibleText::shown(row.widgetTitle));
    case PlainRole: return WidgetSecrets::isPlain(row.name);
    case IsSetRole: return row.isSet;
    case EditingRole: return row.editing;
    case BusyRole: return row.busy;
    }
    return {};
}

QHash<int, QByteArray> WidgetKeyList::roleNames() const
{
    return {{NameRole, "name"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {PlainRole, "plain"}, {IsSetRole, "isSet"}, {EditingRole, "editing"}, {BusyRole, "busy"}};
}

// With rows A and B held, setting B and C keeps B's flags, returns C and resets the model.
QStringList WidgetKeyList::setRows(QList<Row> rows)
{
    QStringList fresh;
    for (Row& row : rows) {
        const int old = find(row.identity());
        if (old < 0) {
            fresh << row.identity();
            continue;
        }
        row.isSet = m_rows.at(old).isSet;
        row.editing = m_rows.at(old).editing;
        row.busy = m_rows.at(old).busy;
    }
    QStringList before, after;
    for (const Row& row : m_rows)
        before << row.identity();
    for (const Row& row : rows)
        after << row.identity();
    // Order counts too: the same rows as B, A instead of A, B go through a reset.
    if (before == after) {
        // Only titles can differ: the row views (and what is typed into them) stay.
        m_rows = std::move(rows);
        // An empty list has no first or last row to name in the signal.
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1), {TitleRole, SubtitleRole});
        // Empty here, since equal lists mean each row was found above.
        return fresh;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    return fresh;
}

int WidgetKeyList::find(const QString& identity) const
{
    // The first match wins, so in a rebuild rows with the same identity would all take its state.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).identity() == identity)
            return i;
    }
    return -1;
}

void WidgetKeyList::update(int row, bool isSet, bool editing, bool busy)
{
    // A row number kept from before a rebuild may be out of range by now, and find gives -1 for a
    // missing key; both are ignored.
    if (row < 0 || row >= m_rows.size())
        return;
    Row& r = m_rows[row];
    if (r.isSet == isSet && r.editing == editing && r.busy == busy)
        return;
    r.isSet = isSet;
    r.editing = editing;
    r.busy = busy;
    emit dataChanged(index(row), index(row), {IsSetRole, EditingRole, BusyRole});
}
