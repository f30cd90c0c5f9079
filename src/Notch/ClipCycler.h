#pragma once

#include "Platform/Keys/DesktopShortcut.h"
#include "Platform/PasteKeys.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class GlobalKeys;
class HotKey;
class NotchModel;
class PasteKeyboard;

// Pastes an older clipboard entry without leaving the application being typed in: Super+Shift+V
// opens the notch on the Clipboard tab with the newest entry selected; while Super and Shift
// stay held, V (or Right, Down) steps to older entries, Left or Up to newer ones, and Escape
// cancels; letting go of either modifier closes the notch, copies the selected entry back and
// types the paste into the focused window with the keystroke its program takes (PasteKeys). The
// selection is the notch model's `clipCycle`. Where the desktop owns the keys (Wayland), its own
// binding reaches advance() through a link; a keyboard that can't tell what the user holds ends
// the cycle once no step came for settleMs.
class ClipCycler final : public QObject {
    Q_OBJECT
public:
    // The history the cycler steps through, newest first.
    class History {
    public:
        virtual ~History() = default;
        virtual int count() const = 0;
        // Puts entry `index` back on the clipboard and at the top of the history; with
        // `primaryToo` on the PRIMARY selection as well, for the terminals that paste from it.
        virtual void copyBack(int index, bool primaryToo) = 0;
    };

    // Opens the notch on the Clipboard tab as by hot key, leaving the keyboard focus with the
    // application the paste goes to; and closes it.
    class Notch {
    public:
        virtual ~Notch() = default;
        virtual void openClipboard() = 0;
        virtual void close() = 0;
    };

    ClipCycler(History& history, NotchModel& model, Notch& notch, PasteKeyboard& keyboard, GlobalKeys& keys,
               QObject* parent = nullptr);
    ~ClipCycler() override;

    // Registers or removes the trigger. A trigger another program holds stays stored, refused,
    // and is tried again only after turning the cycler off and on.
    void setEnabled(bool on);
    bool enabled() const { return m_trigger != nullptr; }
    // Super+Shift+V is taken: no trigger, or its registration was refused.
    bool triggerTaken() const;
    // The trigger in the desktop's words.
    static QString triggerText();
    // What the trigger does: starts a cycle, or steps a running one to the next older entry.
    // Nothing while cycling is off.
    void advance();

    static constexpr int pollMs = 15;
    static constexpr int pasteDelayMs = 40;
    static constexpr int settleMs = DesktopShortcut::cycleSettleMs;

private:
    void begin();
    void step(int delta);
    void checkModifiers();
    void commit();
    void paste(PasteKeys::Stroke stroke);
    // The item is on the clipboard, and the keys couldn't be typed: the user is told to paste.
    void tellToPaste();
    void end();

    History& m_history;
    NotchModel& m_model;
    Notch& m_notch;
    PasteKeyboard& m_keyboard;
    GlobalKeys& m_keys;
    std::unique_ptr<HotKey> m_trigger;
    std::vector<std::unique_ptr<HotKey>> m_sessionKeys;
    QTimer m_poll;
    QElapsedTimer m_lastStep; // since the cycle's start or its last step
};
