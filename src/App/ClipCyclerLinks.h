#pragma once

#include "Notch/ClipCycler.h"
#include "Notch/NotchTab.h"
#include "Notch/NotchTabKind.h"
#include "Notch/NotchWindowController.h"
#include "Widgets/ClipboardStore.h"

// The clipboard history and the notch window as the clip cycler reaches them.
class ClipCyclerLinks final : public ClipCycler::History, public ClipCycler::Notch {
public:
    ClipCyclerLinks(ClipboardStore& clipboard, NotchWindowController* notch)
        : m_clipboard(clipboard)
        , m_notch(notch)
    {
    }
    int count() const override { return int(m_clipboard.items().size()); }
    void copyBack(int index, bool primaryToo) override
    {
        const ClipItem item = m_clipboard.items().at(index); // copy() reorders the list it came from
        m_clipboard.copy(item, primaryToo);
    }
    void openClipboard() override
    {
        if (m_notch)
            m_notch->expand(NotchTab(NotchTab::Kind::Clipboard), true, false);
    }
    void close() override
    {
        if (m_notch)
            m_notch->collapse();
    }

private:
    ClipboardStore& m_clipboard;
    NotchWindowController* m_notch;
};
