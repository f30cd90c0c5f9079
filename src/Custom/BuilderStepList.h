#pragma once

#include "Custom/BuilderItems.h"
#include "Support/SyncedRows.h"

// The build's timeline as the Studio lists it: one role, `step`. A new step comes in as one more
// row and the steps before it turn done in place, so the list shows the new row arrive instead of
// drawing every row anew.
class BuilderStepList : public SyncedRows<BuilderTimelineStep> {
    Q_OBJECT
public:
    enum Role { StepRole = Qt::UserRole + 1 };

    using SyncedRows::SyncedRows;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override { return {{StepRole, "step"}}; }

    void show(const QList<BuilderTimelineStep>& steps) { sync(steps); }
};
