#include "Agents/AgentSessionList.h"

#include <QSet>
#include <QVariantList>

namespace {

template <typename T>
QVariant optional(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

QVariantMap detailMap(const PendingPermission::Detail& detail)
{
    QVariantMap map;
    if (const auto* command = std::get_if<PendingPermission::Command>(&detail)) {
        map[QStringLiteral("kind")] = QStringLiteral("command");
        map[QStringLiteral("text")] = command->text;
    } else if (const auto* diff = std::get_if<PendingPermission::Diff>(&detail)) {
        QVariantList lines;
        for (const auto& line : diff->lines)
            lines.append(QVariantMap{{QStringLiteral("sign"), QString(line.sign)},
                                     {QStringLiteral("text"), line.text}});
        map[QStringLiteral("kind")] = QStringLiteral("diff");
        map[QStringLiteral("file")] = diff->file;
        map[QStringLiteral("lines")] = lines;
        map[QStringLiteral("more")] = diff->more;
    } else if (const auto* text = std::get_if<PendingPermission::Text>(&detail)) {
        map[QStringLiteral("kind")] = QStringLiteral("text");
        map[QStringLiteral("text")] = text->text;
    }
    return map;
}

} // namespace

AgentSessionList::AgentSessionList(QObject* parent)
    : QAbstractListModel(parent)
{
}

int AgentSessionList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AgentSessionList::toVariant(const std::optional<PendingPermission>& pending, const QString& cwd)
{
    if (!pending)
        return {};
    return QVariantMap{
        {QStringLiteral("requestId"), pending->requestId},
        {QStringLiteral("tool"), pending->tool},
        {QStringLiteral("detail"), detailMap(pending->detail)},
        // The whole command or diff, from the kept tool input, for the card's "Show all".
        {QStringLiteral("fullDetail"),
         detailMap(PendingPermission::detailFor(pending->tool, pending->input, cwd, PendingPermission::allLines))},
        {QStringLiteral("alwaysLabel"), optional(pending->alwaysLabel)},
        {QStringLiteral("at"), pending->at},
        {QStringLiteral("input"), pending->input.toVariantMap()},
    };
}

QVariantMap AgentSessionList::toVariantMap(const AgentSession& s)
{
    return {
        {QStringLiteral("id"), s.id},
        {QStringLiteral("kind"), raw(s.kind)},
        {QStringLiteral("sessionId"), s.sessionId},
        {QStringLiteral("cwd"), s.cwd},
        {QStringLiteral("state"), raw(s.state)},
        {QStringLiteral("message"), s.message},
        {QStringLiteral("tool"), optional(s.tool)},
        {QStringLiteral("updated"), s.updated},
        {QStringLiteral("stateSince"), s.stateSince},
        {QStringLiteral("bundleId"), optional(s.bundleId)},
        {QStringLiteral("term"), optional(s.term)},
        {QStringLiteral("viaHooks"), s.viaHooks},
        {QStringLiteral("seen"), s.seen},
        {QStringLiteral("pid"), optional(s.pid)},
        {QStringLiteral("title"), optional(s.title)},
        {QStringLiteral("branch"), optional(s.branch)},
        {QStringLiteral("hostName"), optional(s.hostName)},
        {QStringLiteral("project"), s.project()},
        {QStringLiteral("shortPath"), s.shortPath()},
        {QStringLiteral("pending"), toVariant(s.pending, s.cwd)},
        // Only which kind of pane a click opens; the tool paths stay in the store.
        {QStringLiteral("focus"),
         s.focus ? QVariant(QVariantMap{{QStringLiteral("kind"), std::holds_alternative<FocusTarget::Orca>(s.focus->pane) ? QStringLiteral("orca") : QStringLiteral("cmux")}})
                 : QVariant()},
    };
}

QVariant AgentSessionList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AgentSession& s = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case ProjectRole: return s.project();
    case IdRole: return s.id;
    case KindRole: return raw(s.kind);
    case SessionIdRole: return s.sessionId;
    case CwdRole: return s.cwd;
    case StateRole: return raw(s.state);
    case MessageRole: return s.message;
    case ToolRole: return optional(s.tool);
    case UpdatedRole: return s.updated;
    case StateSinceRole: return s.stateSince;
    case BundleIdRole: return optional(s.bundleId);
    case TermRole: return optional(s.term);
    case ViaHooksRole: return s.viaHooks;
    case SeenRole: return s.seen;
    case PidRole: return optional(s.pid);
    case TitleRole: return optional(s.title);
    case BranchRole: return optional(s.branch);
    case HostNameRole: return optional(s.hostName);
    case ShortPathRole: return s.shortPath();
    case PendingRole: return toVariant(s.pending, s.cwd);
    case SessionRole: return toVariantMap(s);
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
    int row = int(m_rows.size()) - 1;
    while (row >= 0) {
        if (kept.contains(m_rows.at(row).id)) {
            --row;
            continue;
        }
        int first = row;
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
    const qsizetype before = m_rows.size();
    removeVanished(next);
    // Every remaining row is in `next`; place each row of `next` in turn.
    for (int i = 0; i < next.size(); ++i) {
        const AgentSession& want = next.at(i);
        if (i >= m_rows.size() || m_rows.at(i).id != want.id) {
            int from = -1;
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
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
        }
        if (!(m_rows.at(i) == want)) {
            m_rows[i] = want;
            emit dataChanged(index(i), index(i));
        }
    }
    if (m_rows.size() != before)
        emit countChanged();
}
