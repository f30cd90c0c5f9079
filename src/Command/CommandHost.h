#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class AgentStore;
class AppActions;
class ClipboardStore;
class CustomWidgetStore;
class FileActions;
class LaterStore;
class NotchModel;
class RemindersStore;
class WidgetBuilder;

// What the command bar reaches of the running application: the stores its entries list and act
// on, the app actions it dispatches, and the few things only the application's window can do.
// A store missing here simply lists nothing of its kind.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    virtual NotchModel* model() = 0;
    virtual AppActions* actions() { return nullptr; }
    virtual AgentStore* agents() { return nullptr; }
    virtual CustomWidgetStore* custom() { return nullptr; }
    virtual ClipboardStore* clipboard() { return nullptr; }
    virtual LaterStore* later() { return nullptr; }
    virtual RemindersStore* reminders() { return nullptr; }
    virtual FileActions* fileActions() { return nullptr; }
    virtual WidgetBuilder* builder() { return nullptr; }

    // Whether the focus timer runs, read when the list is built and when the entry runs.
    virtual bool focusRunning() const { return false; }

    virtual void collapse() { }
    // Opens the notch on its own choice of tab, as the hot key does; `takeFocus` unset lets the
    // hot key's rule decide.
    virtual void expand(std::optional<bool> takeFocus) { Q_UNUSED(takeFocus) }
    // The files selected in the file manager. No Linux file manager tells, so none by default.
    virtual QStringList selectedFiles() { return {}; }
    // Asks for files with a dialog: several allowed, limited to `nameFilters` (glob patterns),
    // titled `title`, confirmed by "Choose". Empty when the user cancels.
    virtual QStringList chooseFiles(const QString& title, const QStringList& nameFilters)
    {
        Q_UNUSED(title)
        Q_UNUSED(nameFilters)
        return {};
    }
};
