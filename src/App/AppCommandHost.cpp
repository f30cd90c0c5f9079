#include "App/AppCommandHost.h"

#include "Notch/NotchWindowController.h"
#include "Widgets/FocusStore.h"

#include <QDir>
#include <QFileDialog>

bool AppCommandHost::focusRunning() const { return m_parts.focus && m_parts.focus->running(); }

void AppCommandHost::collapse()
{
    if (auto* controller = notch())
        controller->collapse();
}

void AppCommandHost::expand(std::optional<bool> takeFocus)
{
    if (auto* controller = notch())
        controller->expand(std::nullopt, true, takeFocus);
}

QStringList AppCommandHost::chooseFiles(const QString& title, const QStringList& nameFilters)
{
    QFileDialog dialog(nullptr, title);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(title + QStringLiteral(" (") + nameFilters.join(u' ') + u')');
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Not the folder the app was started from: no Linux file manager says which file the user
    // has selected, so the dialog starts at home.
    dialog.setDirectory(QDir::homePath());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}
