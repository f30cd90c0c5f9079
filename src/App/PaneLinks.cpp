#include "App/PaneLinks.h"

#include "App/AppDelegate.h"
#include "Custom/WidgetBuilder.h"
#include "Custom/WidgetEditing.h"
#include "Notch/ClipCycler.h"
#include "Notch/NotchWindowController.h"
#include "Widgets/RemindersStore.h"

void PaneLinks::showStudio()
{
    if (NotchWindowController* notch = m_app.notch())
        notch->expand(std::nullopt, true, true);
}

void PaneLinks::openGallery()
{
    m_app.builder().openGallery();
    showStudio();
}

void PaneLinks::newWidget() { m_app.newWidget(); }

void PaneLinks::editWidget(const CustomWidget& widget)
{
    m_app.builder().openEdit(widget);
    showStudio();
}

void PaneLinks::removeWidget(const CustomWidget& widget)
{
    WidgetEditing::remove(widget, m_app.custom(), m_app.removalUi());
}

ClipCycler* PaneLinks::clipCycler() { return m_app.m_clipCycler.get(); }

void PaneLinks::requestRemindersAccess() { m_app.reminders().requestAccess(); }
