#include "App/AppCommandHost.h"

#include "App/AppDelegate.h"
#include "Notch/NotchWindowController.h"
#include "Widgets/FocusStore.h"

#include <QFileDialog>

NotchModel* AppCommandHost::model() { return &m_app.model(); }
AppActions* AppCommandHost::actions() { return &m_app.actions(); }
AgentStore* AppCommandHost::agents() { return &m_app.agents(); }
CustomWidgetStore* AppCommandHost::custom() { return &m_app.custom(); }
ClipboardStore* AppCommandHost::clipboard() { return &m_app.clipboard(); }
LaterStore* AppCommandHost::later() { return &m_app.later(); }
RemindersStore* AppCommandHost::reminders() { return &m_app.reminders(); }
FileActions* AppCommandHost::fileActions() { return &m_app.fileActions(); }
WidgetBuilder* AppCommandHost::builder() { return &m_app.builder(); }
bool AppCommandHost::focusRunning() const { return m_app.focus().running(); }

void AppCommandHost::collapse()
{
    if (auto* notch = m_app.notch())
        notch->collapse();
}

void AppCommandHost::expand(std::optional<bool> takeFocus)
{
    if (auto* notch = m_app.notch())
        notch->expand(std::nullopt, true, takeFocus);
}

QStringList AppCommandHost::chooseFiles(const QString& title, const QStringList& nameFilters)
{
    QFileDialog dialog(nullptr, title);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(title + QStringLiteral(" (") + nameFilters.join(u' ') + u')');
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}
