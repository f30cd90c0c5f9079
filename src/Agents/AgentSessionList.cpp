/*
 * Holds the session rows for the views and turns each new list into small row changes.
 * setSessions() first lets removeVanished() drop the rows whose id is gone, then goes through the
 * new list by position, moving, inserting or updating until row i is right before it turns to i +
 * 1. The id decides which row is which, and full equality decides whether its data changed. Each
 * change to the number or order of rows sits between its begin and end call, as Qt's model
 * contract requires.
 */
#include "Agents/AgentSessionList.h"

#include "Support/VisibleText.h"

#include <QSet>

namespace {

// An absent value becomes an invalid QVariant, which QML reads as undefined, so the views can tell
// it from an empty text or a zero.
template <typename T>
QVariant optional(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// An agent's text as it is shown (see AgentSession); none stays none.
QVariant shownOrNone(const std::optional<QString>& text)
{
    return text ? QVariant(VisibleText::shown(*text)) : QVariant();
}

} // namespace

AgentSessionList::AgentSessionList(QObject* parent)
    : QAbstractListModel(parent)
{
}

int AgentSessionList::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AgentSessionList::data(const QModelIndex& index, int role) const
{
    // Keeps an index that is out of range, or has a parent, away from m_rows.at().
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AgentSession& s = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case ProjectRole: return s.shownProject();
    case IdRole: return s.id;
    case KindRole: return raw(s.kind);
    case SessionIdRole: return s.sessionId;
    case CwdRole: return s.cwd;
    case StateRole: return raw(s.state);
    case MessageRole: return s.shownMessage();
    case ToolRole: return shownOrNone(s.tool);
    case UpdatedRole: return s.updated;
    case StateSinceRole: return s.stateSince;
    case BundleIdRole: return optional(s.bundleId);
    case TermRole: return optional(s.term);
    case ViaHooksRole: return s.viaHooks;
    case SeenRole: return s.seen;
    case PidRole: return optional(s.pid);
    case TitleRole: return shownOrNone(s.title);
    // Not shownOrNone(), since a branch is marked with literal(); the test keeps no branch apart
    // from an empty name.
    case BranchRole: return s.branch ? QVariant(s.branchName()) : QVariant();
    case HostNameRole: return shownOrNone(s.hostName);
    case ShortPathRole: return s.shortPath();
    case PendingRole: return s.pending ? QVariant::fromValue(s.pendingRequest()) : QVariant();
    case SessionRole: return QVariant::fromValue(s);
    default: return {};
    }
}

QHash<int, QByteArray> AgentSessionList::roleNames() const
{
    return {
        {IdRole, "sessionKey"}, // "id" is reserved in QML delegates
        {KindRole, "kind"},
        {SessionIdRole, "sessionId"},
        {CwdRole, "cwd"},
        {StateRole, "state"},
        {MessageRole, "message"},
        {ToolRole, "tool"},
        {UpdatedRole, "updated"},
        {StateSinceRole, "stateSince"},
        {BundleIdRole, "bundleId"},
        {TermRole, "term"},
        {ViaHooksRole, "viaHooks"},
        {SeenRole, "seen"},
        {PidRole, "pid"},
        {TitleRole, "title"},
        {BranchRole, "branch"},
        {HostNameRole, "hostName"},
        {ProjectRole, "project"},
        {ShortPathRole, "shortPath"},
        {PendingRole, "pending"},
        {SessionRole, "session"},
    };
}

void AgentSessionList::removeVanished(const QList<AgentSession>& next)
{
    QSet<QString> kept;
    for (const AgentSession& s : next)
        kept.insert(s.id);
    // Goes from the bottom up, so a removal doesn't shift the rows still to be looked at.
    int row = int(m_rows.size()) - 1;
    while (row >= 0) {
        if (kept.contains(m_rows.at(row).id)) {
            --row;
            continue;
        }
        int first = row;
        // Widens the range to the whole run of vanished rows, for one signal: with rows A, x, y, B
        // and only A and B kept, row is 2, first becomes 1, and both go at once.
        while (first > 0 && !kept.contains(m_rows.at(first - 1).id))
            --first;
        beginRemoveRows({}, first, row);
        m_rows.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
}

void AgentSessionList::setSessions(const QList<AgentSession>& next)
{
    // Rows A, B, C and next C, A, D: B is removed, C moves from 1 to 0, A is already in place, and
    // D is inserted at 2. The size is 3 before and after, so countChanged stays silent.
    const qsizetype before = m_rows.size();
    removeVanished(next);
    // Every remaining row is in `next`; place each row of `next` in turn.
    for (int i = 0; i < next.size(); ++i) {
        const AgentSession& want = next.at(i);
        if (i >= m_rows.size() || m_rows.at(i).id != want.id) {
            int from = -1;
            // Rows before i are already placed, so the search starts after i. A repeated id in
            // `next` would therefore miss its earlier row and be inserted again.
            for (int j = i + 1; j < m_rows.size(); ++j)
                if (m_rows.at(j).id == want.id) {
                    from = j;
                    break;
                }
            if (from < 0) {
                beginInsertRows({}, i, i);
                m_rows.insert(i, want);
                endInsertRows();
                continue;
            }
            // Qt takes the destination as the row to insert before, counted before the move. As
            // from is above i in number, that is i itself, the same as in move().
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
        }
        // Reached by rows that stayed and rows that were just moved, as either may carry new data;
        // an inserted row is already equal to `want`.
        if (!(m_rows.at(i) == want)) {
            m_rows[i] = want;
            emit dataChanged(index(i), index(i));
        }
    }
    if (m_rows.size() != before)
        emit countChanged();
}
