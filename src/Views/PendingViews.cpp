#include "Views/PendingViews.h"

const QStringList& PendingViews::paths()
{
    static const QStringList table {
        // Tabs (Open/TabHost.qml).
        QStringLiteral("Clipboard/ClipboardView.qml"),
        QStringLiteral("Later/LaterView.qml"),
        QStringLiteral("Reminders/RemindersView.qml"),
        QStringLiteral("Shelf/ShelfView.qml"),
        QStringLiteral("Today/TodayView.qml"),
        QStringLiteral("System/SystemView.qml"),
        // Full-notch screens (ExpandedView.qml).
        QStringLiteral("Clipboard/ClipCycleView.qml"),
        // Windows (AppDelegate::showWindow).
        QStringLiteral("FeedbackWindow.qml"),
    };
    return table;
}
