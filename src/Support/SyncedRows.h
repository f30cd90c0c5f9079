#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

// A list model whose rows follow a list recomputed from its store: each new list is applied as
// the removals, moves, insertions and changes that turn the old rows into it, so a view keeps
// its delegates, scroll position and animations across a store change instead of a reset. A new
// list that scatters changes all over a long one (a search that matches every fiftieth row) is
// one reset instead: each run of rows costs a pass over the list, and many runs would cost more
// than redrawing the rows shown.
template <class Row>
class SyncedRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    const QList<Row>& rows() const { return m_rows; }

protected:
    void sync(const QList<Row>& next)
    {
        QSet<QUuid> nextIds;
        nextIds.reserve(next.size());
        for (const Row& row : next)
            nextIds.insert(row.id);
        QSet<QUuid> held;
        held.reserve(m_rows.size());
        for (const Row& row : m_rows)
            if (nextIds.contains(row.id))
                held.insert(row.id);
        if (runs(m_rows, nextIds) + runs(next, held) > MaxRuns) {
            beginResetModel();
            m_rows = next;
            endResetModel();
            return;
        }
        removeMissing(nextIds);
        for (int i = 0; i < next.size(); ++i) {
            if (i < m_rows.size() && m_rows[i].id == next[i].id) {
                update(i, next[i]);
                continue;
            }
            if (!held.contains(next[i].id)) {
                // A run of new rows goes in as one insertion.
                int end = i;
                while (end + 1 < next.size() && !held.contains(next[end + 1].id))
                    ++end;
                beginInsertRows({}, i, end);
                QList<Row> rows;
                rows.reserve(m_rows.size() + end - i + 1);
                rows << m_rows.mid(0, i) << next.mid(i, end - i + 1) << m_rows.mid(i);
                m_rows = std::move(rows);
                endInsertRows();
                i = end;
                continue;
            }
            int from = i + 1;
            while (m_rows[from].id != next[i].id)
                ++from;
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            update(i, next[i]);
        }
    }

private:
    static constexpr int MaxRuns = 16;

    // How many runs of consecutive rows of `rows` are missing from `ids`.
    static int runs(const QList<Row>& rows, const QSet<QUuid>& ids)
    {
        int count = 0;
        bool inRun = false;
        for (const Row& row : rows) {
            const bool missing = !ids.contains(row.id);
            count += missing && !inRun;
            inRun = missing;
        }
        return count;
    }

    void removeMissing(const QSet<QUuid>& keep)
    {
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (keep.contains(m_rows[i].id))
                continue;
            int first = i;
            while (first > 0 && !keep.contains(m_rows[first - 1].id))
                --first;
            beginRemoveRows({}, first, i);
            m_rows.remove(first, i - first + 1);
            endRemoveRows();
            i = first;
        }
    }

    void update(int i, const Row& row)
    {
        if (m_rows[i] == row)
            return;
        m_rows[i] = row;
        emit dataChanged(index(i), index(i));
    }

    QList<Row> m_rows;
};
