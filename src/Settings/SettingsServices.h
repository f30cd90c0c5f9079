#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class PasteKeyboard;

// What the settings window asks of the system: the connected-agents count and whether Cursor can
// be connected (the Agents badge and pill, the footer), and whether keys can be typed into other
// windows (the Clipboard pill). Tests hand in their own answers.
class SettingsProbe {
public:
    virtual ~SettingsProbe() = default;
    virtual int connectedAgents() = 0;
    virtual bool cursorAvailable() = 0;
    virtual bool canPaste() = 0;

    // The real checks: the agents' files, whether `keyboard` can type.
    static std::unique_ptr<SettingsProbe> system(PasteKeyboard& keyboard);
};

// Runs work later on the main thread unless `context` is gone by then. Tests step their own
// clock instead of waiting.
class SettingsScheduler {
public:
    virtual ~SettingsScheduler() = default;
    virtual void after(int ms, QObject* context, std::function<void()> work) = 0;

    // QTimer::singleShot on the main thread's event loop.
    static SettingsScheduler& main();
};
