#pragma once

class ClipCycler;
class CustomWidget;

// What the panes ask of the running application. A pane given none (a render, a test without
// the application) leaves these actions undone, as the window does without a running app.
class PaneHost {
public:
    virtual ~PaneHost() = default;

    // The widget studio on its gallery, on a new widget, on a widget to edit; each then opens
    // the notch as by hot key with the keyboard focus, when there is a notch.
    virtual void openGallery() = 0;
    virtual void newWidget() = 0;
    virtual void editWidget(const CustomWidget& widget) = 0;
    // Asks, then moves the widget's folder to the Trash and rescans the widgets.
    virtual void removeWidget(const CustomWidget& widget) = 0;

    // The clip cycler, when the application made one.
    virtual ClipCycler* clipCycler() = 0;
    virtual void requestRemindersAccess() = 0;
};
