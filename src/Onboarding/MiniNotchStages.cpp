/*
 * Maps a miniature stage to fixed drawing values and a content key, and works out which tabs are
 * shown and selected. The functions are static and keep no state.
 */
#include "Onboarding/MiniNotchStages.h"

MiniNotchStages::MiniNotchStages(QObject* parent)
    : QObject(parent)
{
}

MiniStageGeometry MiniNotchStages::geometry(Stage stage)
{
    // The last number, the content width, is the first less 12: 86 gives 74, 180 gives 168, 330
    // gives 318.
    switch (stage) {
    case Stage::Idle:
        return {86, 22, 4, 8, 0, 74};
    case Stage::Music:
    case Stage::Alert:
        return {180, 22, 4, 8, 0, 168};
    case Stage::Open:
    case Stage::Drop:
    case Stage::Opened:
        break;
    }
    return {330, 132, 6, 16, 0.5, 318};
}

QString MiniNotchStages::stageKey(Stage stage, const QStringList& tabKeys)
{
    switch (stage) {
    case Stage::Idle:
        return QStringLiteral("idle");
    case Stage::Music:
        return QStringLiteral("music");
    case Stage::Drop:
        return QStringLiteral("drop");
    case Stage::Alert:
        return QStringLiteral("alert");
    case Stage::Opened:
        return QStringLiteral("opened");
    case Stage::Open:
        break;
    }
    // Tab keys are part of the identity, so another choice or order counts as new content: "a" and
    // "b" give "openab".
    return QStringLiteral("open") + tabKeys.join(QString());
}

QStringList MiniNotchStages::barTabs(const QStringList& tabKeys) { return tabKeys.mid(0, kBarLimit); }

int MiniNotchStages::highlightIndex(const QStringList& shownKeys, const QString& highlightKey)
{
    if (highlightKey.isEmpty())
        return shownKeys.isEmpty() ? -1 : 0;
    return int(shownKeys.indexOf(highlightKey));
}
