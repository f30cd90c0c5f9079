#include "App/AppCommandHost.h"

#include "Notch/NotchWindowController.h"
#include "Widgets/FocusStore.h"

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
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}
