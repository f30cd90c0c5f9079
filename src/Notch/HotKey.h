#pragma once

#include <QObject>
#include <QString>

#include <functional>

class GlobalKeys;

// One global hot key: registered at creation, its action run on the main thread each time the
// combination is pressed anywhere on the desktop. Ids count up from 1 in creation order and are
// never reused, also when the system refuses a registration. A refused key never fires; its
// owner sees that in `registered()`, and the refusal is logged.
class HotKey final {
public:
    // `keysym` is an X keysym (XK_space, XK_l); a global key's main modifier is Super (Meta).
    // `purpose` names what it does where the desktop lists the app's shortcuts.
    HotKey(quint32 keysym, Qt::KeyboardModifiers modifiers, std::function<void()> action, const QString& purpose = {});
    // With another source of global keys (tests).
    HotKey(quint32 keysym, Qt::KeyboardModifiers modifiers, std::function<void()> action, GlobalKeys& keys,
           const QString& purpose = {});
    // A key is owned by whoever made it: going away unregisters it.
    ~HotKey();
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

    bool registered() const { return m_registered; }
    quint32 id() const { return m_id; }
    void unregister();

    // The combination in the desktop's words, e.g. "Ctrl+Alt+Space".
    QString text() const;

private:
    GlobalKeys& m_keys;
    quint32 m_keysym;
    Qt::KeyboardModifiers m_modifiers;
    std::function<void()> m_action;
    quint32 m_id;
    bool m_registered = false;
    QMetaObject::Connection m_connection;
};
