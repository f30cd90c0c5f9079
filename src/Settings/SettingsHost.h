#pragma once

#include <QObject>

// What the settings panes ask of the running application: re-place the notch panel after its
// size, display or full-screen rule changed, and bring up the welcome window. This base is a
// process without a running application (a render, a test): nothing happens. The application
// hands the views its own.
class SettingsHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void layoutNotch() { }
    virtual void updateNotchVisibility() { }
    virtual void showWelcome() { }
};
