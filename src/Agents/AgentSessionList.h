#pragma once

#include "Agents/AgentSession.h"

#include <QAbstractListModel>
#include <QList>

// The published, sorted session list as the views bind to it. A new list is applied as row
// removals, moves, inserts and data changes, never as a reset, so a view keeps its state.
class AgentSessionList : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole,
        SessionIdRole,
        CwdRole,
        StateRole,
        MessageRole,
        ToolRole,
        UpdatedRole,
        StateSinceRole,
        BundleIdRole,
        TermRole,
        ViaHooksRole,
        SeenRole,
        PidRole,
        TitleRole,
        BranchRole,
        HostNameRole,
        ProjectRole,
        ShortPathRole,
        PendingRole,
        SessionRole, // the whole session, as the rows read it
    };

    explicit AgentSessionList(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<AgentSession>& sessions() const { return m_rows; }

    // Makes the rows equal to `next` (whose ids are unique) with the fewest row signals.
    void setSessions(const QList<AgentSession>& next);

signals:
    void countChanged();

private:
    void removeVanished(const QList<AgentSession>& next);

    QList<AgentSession> m_rows;
};
