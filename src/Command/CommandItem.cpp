/*
 * Fixed tables that give each entry group its section heading and its ranking bonus.
 */
#include "Command/CommandItem.h"

QString CommandItem::groupTitle(Group group)
{
    switch (group) {
    case Group::Answer: return QStringLiteral("Answer");
    case Group::Top: return QStringLiteral("Top hit");
    case Group::Tab: return QStringLiteral("Tabs");
    case Group::Action: return QStringLiteral("Actions");
    case Group::Agent: return QStringLiteral("Agents");
    case Group::Widget: return QStringLiteral("Widgets");
    case Group::Gallery: return QStringLiteral("Add a widget");
    case Group::Clip: return QStringLiteral("Clipboard");
    case Group::Later: return QStringLiteral("Later");
    case Group::Reminder: return QStringLiteral("Reminders");
    }
    // Reached only by a value outside the enumerators, since the cases name every group.
    return {};
}

// The largest bonus, 6, is below the smallest gap between match scores, 15, so the bonus alone
// never lifts an entry past a better kind of match: a tab at 15 + 6 = 21 stays under a clip at 30.
int CommandItem::groupBonus(Group group)
{
    switch (group) {
    case Group::Tab: return 6;
    case Group::Action: return 5;
    case Group::Agent:
    case Group::Widget: return 4;
    case Group::Reminder: return 2;
    case Group::Later:
    case Group::Gallery: return 1;
    case Group::Answer:
    case Group::Top:
    case Group::Clip: return 0;
    }
    return 0;
}
