#include "Views/PendingViews.h"

const QStringList& PendingViews::paths()
{
    static const QStringList table {
        // Tabs (Open/TabHost.qml).
        QStringLiteral("Screenshots/ScreenshotsView.qml"),
        // Full-notch screens (ExpandedView.qml).
        // Windows (AppDelegate::showWindow).
        QStringLiteral("EditorWindow.qml"),
    };
    return table;
}
