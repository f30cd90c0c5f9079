#pragma once

#include "Settings/PaneHost.h"

#include <functional>

class CustomWidgetStore;
class NotchWindowController;
class RemindersStore;
class WidgetBuilder;

namespace WidgetEditing {
class RemovalUi;
}

// The running application as the settings panes reach it: the stores and steps it is handed.
class PaneLinks final : public PaneHost {
public:
    struct Parts {
        WidgetBuilder& builder;
        CustomWidgetStore& custom;
        RemindersStore& reminders;
        WidgetEditing::RemovalUi* removalUi = nullptr;
        std::function<void()> newWidget;
        // What exists only once the notch is built; null before, and without a display.
        std::function<NotchWindowController*()> notch;
        std::function<ClipCycler*()> clipCycler;
    };

    explicit PaneLinks(Parts parts)
        : m_parts(std::move(parts))
    {
    }

    void openGallery() override;
    void newWidget() override;
    void editWidget(const CustomWidget& widget) override;
    void removeWidget(const CustomWidget& widget) override;
    ClipCycler* clipCycler() override;
    void requestRemindersAccess() override;

private:
    // Opens the notch as by hot key, with the keyboard focus, so the studio can be typed into.
    void showStudio();

    Parts m_parts;
};
