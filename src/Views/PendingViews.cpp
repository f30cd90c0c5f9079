#include "Views/PendingViews.h"

const QStringList& PendingViews::paths()
{
    static const QStringList table {
        // Tabs (Open/TabHost.qml).
        QStringLiteral("Reminders/RemindersView.qml"),
        QStringLiteral("Screenshots/ScreenshotsView.qml"),
        QStringLiteral("Today/TodayView.qml"),
        QStringLiteral("System/SystemView.qml"),
        // Full-notch screens (ExpandedView.qml).
        // Windows (AppDelegate::showWindow).
        QStringLiteral("EditorWindow.qml"),
        QStringLiteral("FeedbackWindow.qml"),
    };
    return table;
}
