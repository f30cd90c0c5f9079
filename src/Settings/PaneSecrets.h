#pragma once

#include <QString>

#include <optional>

// The keyring as the panes use it: widget keys (service "halvane") and the cmux password.
// Every call may block on D-Bus, so the panes make them on a worker thread; an implementation
// must allow calls from any thread, and outlive the work a closed pane leaves running.
class PaneSecrets {
public:
    virtual ~PaneSecrets() = default;

    // Whether a value is stored; a locked keyring counts as not set and never prompts.
    virtual bool widgetKeySet(const QString& name) = 0;
    // Replaces the value in one step: on failure the old value stays. True when stored.
    virtual bool saveWidgetKey(const QString& name, const QString& value) = 0;
    // True when no value is left, including when there was none.
    virtual bool removeWidgetKey(const QString& name) = 0;

    virtual std::optional<QString> cmuxPassword() = 0;
    // An empty text removes the password. True when the keyring holds what was asked.
    virtual bool setCmuxPassword(const QString& value) = 0;

    // The user's keyring.
    static PaneSecrets& keyring();
};
