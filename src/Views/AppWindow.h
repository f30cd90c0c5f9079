#pragma once

#include <QString>

#include <array>

// The application's windows besides the notch, each a view of the Halvane module. A window is
// shown with its id as object name, which is how an open one is found again.
enum class AppWindow { Settings,
                       Welcome,
                       Feedback,
                       Editor };

struct AppWindowView {
    AppWindow window;
    const char* id; // the window's object name
    const char* file; // its view in the module
};

inline constexpr std::array<AppWindowView, 4> kAppWindowViews{{
    {AppWindow::Settings, "settings", "SettingsWindow.qml"},
    {AppWindow::Welcome, "welcome", "WelcomeWindow.qml"},
    {AppWindow::Feedback, "feedback", "FeedbackWindow.qml"},
    {AppWindow::Editor, "editor", "EditorWindow.qml"},
}};

constexpr const AppWindowView& appWindowView(AppWindow window)
{
    for (const AppWindowView& view : kAppWindowViews)
        if (view.window == window)
            return view;
    return kAppWindowViews[0];
}
