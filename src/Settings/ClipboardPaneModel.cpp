/*
 * Backs the clipboard settings with cached state and with texts built on each read. Flipping the
 * switch only writes the setting; the follower set up in the constructor then updates the cached
 * value, tells the cycler and works out again whether its trigger is taken, so a write from
 * elsewhere takes the same path. The paste check has no such signal to follow here, so a timer
 * polls it and reports only a change.
 */
#include "Settings/ClipboardPaneModel.h"

#include "Notch/ClipCycler.h"
#include "Platform/ClipboardService.h"
#include "Platform/Keys/DesktopOffers.h"
#include "Platform/PasteKeyboard.h"
#include "Settings/PaneHost.h"
#include "Support/Defaults.h"
#include "Support/Settings/ClipboardSettings.h"
#include "Widgets/ClipboardStore.h"

ClipboardPaneModel::ClipboardPaneModel(Defaults& defaults, PasteKeyboard& keyboard, const ClipboardService& clipboard,
                                       PaneHost* host, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_keyboard(keyboard)
    , m_clipboard(clipboard)
    , m_host(host)
    , m_clipCycle(defaults.get(Settings::clipCycleEnabled))
{
    // Needs m_clipCycle, which the initialiser list has already set.
    m_cycleTaken = computeCycleTaken();
    m_canPaste = m_keyboard.canType();
    m_defaults.follow(Settings::clipCycleEnabled, this, [this] {
        const bool on = m_defaults.get(Settings::clipCycleEnabled);
        // A write of the value already held ends here, so the cycler isn't switched again.
        if (on == m_clipCycle)
            return;
        m_clipCycle = on;
        emit clipCycleChanged();
        if (ClipCycler* cycler = m_host ? m_host->clipCycler() : nullptr)
            cycler->setEnabled(on);
        // Comes last because the result reads both m_clipCycle and the cycler's trigger; with the
        // switch off it is false whatever the trigger says.
        setCycleTaken(computeCycleTaken());
    });
    m_timer.setInterval(pollMs);
    connect(&m_timer, &QTimer::timeout, this, &ClipboardPaneModel::poll);
    m_timer.start();
}

void ClipboardPaneModel::setClipCycle(bool on) { m_defaults.set(Settings::clipCycleEnabled, on); }

bool ClipboardPaneModel::computeCycleTaken() const
{
    const ClipCycler* cycler = m_host ? m_host->clipCycler() : nullptr;
    return m_clipCycle && cycler && cycler->triggerTaken();
}

QString ClipboardPaneModel::cycleSubtitle() const
{
    const DesktopOffers offers = DesktopOffers::current();
    // When the app doesn't take the keys itself, the desktop's sentence is shown and m_cycleTaken
    // plays no part.
    if (offers.keys != DesktopOffers::Keys::Own)
        return offers.cycle;
    return m_cycleTaken
        ? QStringLiteral("Another app or your desktop already uses Super+Shift+V. Free it there first.")
        : QStringLiteral("Hold Super+Shift and tap V (or →) to step through history; release to paste");
}

// The count is the store's own, so a change to how many it keeps shows here too.
int ClipboardPaneModel::kept() const { return ClipboardStore::Limit; }

QString ClipboardPaneModel::historyNote(int kept, bool copiesSeen)
{
    const QString keeps = QStringLiteral("Keeps the last %1 text items on this computer and skips anything password "
                                         "managers mark as concealed.")
                              .arg(kept);
    // With kept at 20 and copiesSeen false, the text starts "Keeps the last 20 text items" and
    // ends with the sentence about this desktop.
    if (copiesSeen)
        return keeps;
    return keeps
        + QStringLiteral(" This desktop doesn't let apps see what other apps copy, so the history records only "
                         "copies made here.");
}

QString ClipboardPaneModel::historyNote() const
{
    return historyNote(kept(), m_clipboard.seesOtherCopies());
}

QString ClipboardPaneModel::pasteSubtitle() const
{
    if (m_keyboard.typesThroughDesktop())
        return QStringLiteral("Needs a desktop that offers a virtual keyboard, or its remote-desktop portal once you "
                              "allow it, used only to send Ctrl+V. Without either the item is copied and you press "
                              "Ctrl+V.");
    return QStringLiteral(
        "Needs the XTest extension, used only to send Ctrl+V. Without it the item is copied and you press Ctrl+V.");
}

void ClipboardPaneModel::setCycleTaken(bool taken)
{
    if (taken == m_cycleTaken)
        return;
    m_cycleTaken = taken;
    emit cycleTakenChanged();
}

void ClipboardPaneModel::poll()
{
    const bool can = m_keyboard.canType();
    if (can == m_canPaste)
        return;
    m_canPaste = can;
    emit canPasteChanged();
}
