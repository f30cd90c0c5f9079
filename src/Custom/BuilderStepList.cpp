/*
 * Packs each timeline step into the one value its row exposes, with the UUID as text without
 * braces.
 */
#include "Custom/BuilderStepList.h"

QVariant BuilderStepList::data(const QModelIndex& index, int role) const
{
    if (role != StepRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const BuilderTimelineStep& step = rows().at(index.row());
    return QVariant::fromValue(BuilderStep{step.id.toString(QUuid::WithoutBraces), step.icon, step.text, step.done});
}
