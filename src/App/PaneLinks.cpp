/*
 * Carries out the settings panes' requests by passing them to the parts it was given. For the
 * gallery and for editing, the builder is set up first and the notch is expanded afterwards.
 */
#include "App/PaneLinks.h"

#include "Custom/WidgetBuilder.h"
#include "Custom/WidgetEditing.h"
#include "Notch/ClipCycler.h"
#include "Notch/NotchWindowController.h"
#include "Widgets/RemindersStore.h"

void PaneLinks::showStudio()
{
    // Both the function and its result may be null, and calling an empty std::function throws;
    // without a notch nothing is shown.
    if (NotchWindowController* notch = m_parts.notch ? m_parts.notch() : nullptr)
        notch->expand(std::nullopt, true, true);
}

void PaneLinks::openGallery()
{
    m_parts.builder.openGallery();
    showStudio();
}

void PaneLinks::newWidget()
{
    if (m_parts.newWidget)
        m_parts.newWidget();
}

void PaneLinks::editWidget(const CustomWidget& widget)
{
    m_parts.builder.openEdit(widget);
    showStudio();
}

void PaneLinks::removeWidget(const CustomWidget& widget)
{
    WidgetEditing::remove(widget, m_parts.custom, m_parts.removalUi);
}

ClipCycler* PaneLinks::clipCycler() { return m_parts.clipCycler ? m_parts.clipCycler() : nullptr; }

void PaneLinks::requestRemindersAccess() { m_parts.reminders.requestAccess(); }
