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
    // Why a grab was refused, for the log.
    virtual QString refusal() const { return QStringLiteral("another program holds it"); }
    // Whether a combination can be taken at any time (the X server's grabs), or only with the
    // others at start (the desktop portal's shortcuts, bound once for the session).
    virtual bool grabsAnyTime() const { return true; }
    // Whether the desktop's shortcuts portal binds the keys (while it hasn't refused them).
    virtual bool throughPortal() const { return false; }
    // The purpose of a combination, shown where the desktop lists the app's shortcuts. Given
    // before the grab.
    virtual void describe(quint32 keysym, Qt::KeyboardModifiers modifiers, const QString& purpose)
    {
        Q_UNUSED(keysym)
        Q_UNUSED(modifiers)
        Q_UNUSED(purpose)
    }

    // The desktop's implementation: on a Wayland session the desktop portal's global shortcuts
    // where it has them, else X11 key grabs, or none without an X11 display.
    static GlobalKeys& shared();

signals:
    void pressed(quint32 keysym, Qt::KeyboardModifiers modifiers);
};
