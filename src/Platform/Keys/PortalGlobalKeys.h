#pragma once

#include "Platform/GlobalKeys.h"

#include <QDBusMessage>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

// Global keys on a Wayland desktop through the desktop portal's GlobalShortcuts: the combinations
// asked for at start are bound in one session (CreateSession, then BindShortcuts with each one's
// id, purpose and preferred trigger), and the portal's Activated signal for an id is that key's
// press. The desktop may let the user change or refuse the triggers; whatever it binds fires. A
// combination asked for after the binding went out is refused, unless it was bound with the
// others (a key given back and taken again).
class PortalGlobalKeys final : public GlobalKeys {
    Q_OBJECT
public:
    // A shortcut as BindShortcuts takes it: its id and its properties (description,
    // preferred_trigger).
    struct Shortcut {
        QString id;
        QVariantMap properties;
    };

    // The app's one instance on a Wayland session whose portal offers GlobalShortcuts; none
    // elsewhere. The first call asks the portal (a short blocking call).
    static PortalGlobalKeys* shared();

    bool grab(quint32 keysym, Qt::KeyboardModifiers modifiers) override;
    void ungrab(quint32 keysym, Qt::KeyboardModifiers modifiers) override;
    QString refusal() const override;
    bool grabsAnyTime() const override { return false; }
    bool throughPortal() const override { return m_state != State::Refused; }
    void describe(quint32 keysym, Qt::KeyboardModifiers modifiers, const QString& purpose) override;

    // Pure: a combination's shortcut id ("ctrl-alt-space") and its trigger in the shortcuts
    // specification's words ("CTRL+ALT+space", "LOGO+SHIFT+v").
    static QString shortcutId(quint32 keysym, Qt::KeyboardModifiers modifiers);
    static QString trigger(quint32 keysym, Qt::KeyboardModifiers modifiers);

private slots:
    void activated(const QDBusMessage& message);

private:
    enum class State { Waiting,
                       Binding,
                       Bound,
                       Refused };
    struct Key {
        quint32 keysym = 0;
        Qt::KeyboardModifiers modifiers;
        QString purpose;
        bool grabbed = false;
    };

    PortalGlobalKeys();
    void bind();
    void bindInSession(const QString& session);
    void refuse(const QString& why);

    QHash<QString, Key> m_keys; // by shortcut id
    QList<QString> m_order; // ids in the order first asked for
    QString m_session;
    State m_state = State::Waiting;
};
