#pragma once

#include "Command/CommandHost.h"

class AppDelegate;

// The command bar's way into the running application: the delegate's stores, its app actions,
// and the notch window's expand, collapse and file dialog.
class AppCommandHost final : public CommandHost {
public:
    explicit AppCommandHost(AppDelegate& app)
        : m_app(app)
    {
    }

    NotchModel* model() override;
    AppActions* actions() override;
    AgentStore* agents() override;
    CustomWidgetStore* custom() override;
    ClipboardStore* clipboard() override;
    LaterStore* later() override;
    RemindersStore* reminders() override;
    FileActions* fileActions() override;
    WidgetBuilder* builder() override;
    bool focusRunning() const override;

    void collapse() override;
    void expand(std::optional<bool> takeFocus) override;
    QStringList chooseFiles(const QString& title, const QStringList& nameFilters) override;

private:
    AppDelegate& m_app;
};
