#pragma once

#include "Notch/NotchTab.h"

// The built-in tabs, one enumerator each in their default order, each with its record in the table
// of NotchTab.cpp (a new tab comes before `Custom`); `Custom` is a custom widget's tab.
enum class NotchTabKind : int {
    Agents,
    Usage,
    Clipboard,
    Later,
    Reminders,
    Media,
    Shelf,
    Screenshots,
    Tools,
    Focus,
    Today,
    System,
    Custom
};
