#pragma once

#include "Command/CommandHost.h"

#include <functional>

class FocusStore;
class NotchWindowController;

// The command bar's way into the running application: the stores it is handed, the app actions,
// and the notch window's expand, collapse and file dialog. A store left out lists nothing.
class AppCommandHost final : public CommandHost {
public:
    struct Parts {
        NotchModel* model = nullptr;
        AppActions* actions = nullptr;
        AgentStore* agents = nullptr;
        CustomWidgetStore* custom = nullptr;
        ClipboardStore* clipboard = nullptr;
        LaterStore* later = nullptr;
        RemindersStore* reminders = nullptr;
        FileActions* fileActions = nullptr;
        WidgetBuilder* builder = nullptr;
        const FocusStore* focus = nullptr;
        // The notch window's controller once there is one; none without a display.
        std::function<NotchWindowController*()> notch;
    };

    explicit AppCommandHost(Parts parts)
        : m_parts(std::move(parts))
    {
    }

    NotchModel* model() override { return m_parts.model; }
    AppActions* actions() override { return m_parts.actions; }
    AgentStore* agents() override { return m_parts.agents; }
    CustomWidgetStore* custom() override { return m_parts.custom; }
    ClipboardStore* clipboard() override { return m_parts.clipboard; }
    LaterStore* later() override { return m_parts.later; }
    RemindersStore* reminders() override { return m_parts.reminders; }
    FileActions* fileActions() override { return m_parts.fileActions; }
    WidgetBuilder* builder() override { return m_parts.builder; }
    bool focusRunning() const override;

    void collapse() override;
    void expand(std::optional<bool> takeFocus) override;
    QStringList chooseFiles(const QString& title, const QStringList& nameFilters) override;

private:
    NotchWindowController* notch() const { return m_parts.notch ? m_parts.notch() : nullptr; }

    Parts m_parts;
};
