#include "Notch/NotchPeek.h"

#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"
#include "Notch/NotchWindowController.h"

NotchPeek::NotchPeek(NotchModel& model, NotchWindowController& notch, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_notch(notch)
{
    // Once the notch closes by any other way, the peek is over.
    connect(&m_model, &NotchModel::modeChanged, this, [this] {
        if (!m_model.expanded())
            m_collapse.cancel();
    });
    // An opening by hot key or link during the peek is the user's: it stays open as such an
    // opening does, until the pointer has engaged and left.
    connect(&m_notch, &NotchWindowController::opened, this, [this] {
        if (m_model.openedByHotkey())
            m_collapse.cancel();
    });
}

void NotchPeek::peek()
{
    if (m_model.expanded() && !m_collapse.isPending())
        return;
    if (!m_model.expanded())
        m_notch.expand(NotchTab(NotchTab::Kind::Agents), false);
    m_collapse.schedule(kPeekMs, [this] {
        if (!m_model.expanded())
            return;
        // A text field that took the keys holds the notch open, as it does when no peek is on.
        if (m_model.openedByHotkey())
            return;
        if (m_model.engaged() && m_notch.pointerInside(m_notch.expandedRect()))
            return;
        m_notch.collapse();
    });
}
