#pragma once

#include <QObject>

// Key combinations taken for the whole desktop, whichever window has focus. A global key's
// main modifier is Super (Qt's Meta), so it never collides with an application's Ctrl keys.
class GlobalKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Takes the combination; false when the system refuses it (another program holds it, or the
    // key doesn't exist on this keyboard).
    virtual bool grab(quint32 keysym, Qt::KeyboardModifiers modifiers) = 0;
    virtual void ungrab(quint32 keysym, Qt::KeyboardModifiers modifiers) = 0;
    // Whether this desktop has global keys at all (not on a pure Wayland session).
    virtual bool available() const { return true; }

    // The desktop's implementation: X11 key grabs, or none without an X11 display.
    static GlobalKeys& shared();

signals:
    void pressed(quint32 keysym, Qt::KeyboardModifiers modifiers);
};
