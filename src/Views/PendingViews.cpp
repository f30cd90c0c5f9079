#include "Views/PendingViews.h"

const QStringList& PendingViews::paths()
{
    static const QStringList table{
        // Tabs (Open/TabHost.qml).
        // Full-notch screens (ExpandedView.qml).
        // Windows (AppDelegate::showWindow).
    };
    return table;
}
