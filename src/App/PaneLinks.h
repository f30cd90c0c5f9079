#pragma once

#include "Settings/PaneHost.h"

class AppDelegate;

// The running application as the settings panes reach it.
class PaneLinks final : public PaneHost {
public:
    explicit PaneLinks(AppDelegate& app)
        : m_app(app)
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

    AppDelegate& m_app;
};
