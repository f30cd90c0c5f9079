/*
 * Takes global keys through the desktop portal's GlobalShortcuts interface. Grabs made while the
 * state is Waiting are collected, and one bind from the event loop then creates a session and
 * binds them together. The state goes from Waiting to Binding and ends as Bound or Refused.
 * Presses come back as Activated signals, and the shortcut id, made from the key and its
 * modifiers, ties each signal to its entry in m_keys.
 */
#include "Platform/Keys/PortalGlobalKeys.h"

#include "Platform/Keys/DesktopShortcut.h"
#include "Platform/Portal/PortalRequest.h"
#include "Platform/Wayland/WaylandSession.h"
#include "Support/Log.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QTimer>
#include <QUuid>

#include <X11/Xlib.h>

// Writes the id and then the properties as one D-Bus structure. The order is part of the wire
// format and has to match the reading operator below.
QDBusArgument& operator<<(QDBusArgument& out, const PortalGlobalKeys::Shortcut& shortcut)
{
    out.beginStructure();
    out << shortcut.id << shortcut.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalGlobalKeys::Shortcut& shortcut)
{
    in.beginStructure();
    in >> shortcut.id >> shortcut.properties;
    in.endStructure();
    return in;
}

// Lets QVariant carry the type, which bindInSession relies on when it wraps the list of shortcuts
// for the call.
Q_DECLARE_METATYPE(PortalGlobalKeys::Shortcut)

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

struct Modifier {
    Qt::KeyboardModifier qt;
    const char* word;
};
// In the order the keys page writes them (Super first).
constexpr Modifier kModifiers[] = {
    {Qt::MetaModifier, "LOGO"},
    {Qt::ControlModifier, "CTRL"},
    {Qt::AltModifier, "ALT"},
    {Qt::ShiftModifier, "SHIFT"},
};

// The modifiers follow the table's order however the flags were combined, so a combination has one
// spelling. Ctrl+Alt+Space gives CTRL, ALT, space.
QStringList words(quint32 keysym, Qt::KeyboardModifiers modifiers)
{
    QStringList out;
    for (const Modifier& m : kModifiers)
        if (modifiers & m.qt)
            out << QString::fromLatin1(m.word);
    // The name comes from Xlib's own tables and needs no X display, so this works in a Wayland
    // session. Xlib owns the string, so it isn't freed; a keysym without a name is written in
    // hexadecimal.
    const char* name = XKeysymToString(KeySym(keysym));
    out << (name ? QString::fromLatin1(name) : QStringLiteral("0x%1").arg(keysym, 0, 16));
    return out;
}

// A missing version property reads as 0, so a desktop whose portal lacks this interface gives
// false.
bool portalHasShortcuts()
{
    return PortalRequest::properties(kInterface).value(QStringLiteral("version")).toUInt() >= 1;
}

} // namespace

// Decided on the first call and kept, including a null answer, so callers have to check for null.
// The object is never deleted and goes on receiving signals until the process ends.
PortalGlobalKeys* PortalGlobalKeys::shared()
{
    static PortalGlobalKeys* keys = []() -> PortalGlobalKeys* {
        if (!WaylandSession::isWaylandSession() || !portalHasShortcuts())
            return nullptr;
        return new PortalGlobalKeys;
    }();
    return keys;
}

PortalGlobalKeys::PortalGlobalKeys()
{
    // QtDBus can't send or read the structure, or a list of it, until both types are registered,
    // so this comes before any call.
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    // Connected by name, so `activated` has to stay a slot with this signature. No session exists
    // yet at this point; the slot checks the session itself.
    QDBusConnection::sessionBus().connect(PortalRequest::service(), PortalRequest::objectPath(), kInterface, QStringLiteral("Activated"), this,
                                          SLOT(activated(QDBusMessage)));
}

QString PortalGlobalKeys::shortcutId(quint32 keysym, Qt::KeyboardModifiers modifiers)
{
    // Lower case makes the keysyms for v and V share an id: with Super and Shift both give
    // logo-shift-v.
    return words(keysym, modifiers).join(QLatin1Char('-')).toLower();
}

QString PortalGlobalKeys::trigger(quint32 keysym, Qt::KeyboardModifiers modifiers)
{
    // The case is kept here, unlike in the id: Super+Shift with the keysym v gives LOGO+SHIFT+v.
    return words(keysym, modifiers).join(QLatin1Char('+'));
}

// Makes the entry if there is none, but doesn't ask for the key: only grab puts an id into
// m_order. A purpose given after bindInSession has run no longer reaches the portal.
void PortalGlobalKeys::describe(quint32 keysym, Qt::KeyboardModifiers modifiers, const QString& purpose)
{
    Key& key = m_keys[shortcutId(keysym, modifiers)];
    key.keysym = keysym;
    key.modifiers = modifiers;
    key.purpose = purpose;
}

// While waiting, true means only that the key is queued, since the portal answers later. If it
// then refuses, the next grab returns false and refusal gives the reason.
bool PortalGlobalKeys::grab(quint32 keysym, Qt::KeyboardModifiers modifiers)
{
    const QString id = shortcutId(keysym, modifiers);
    if (m_state == State::Refused)
        return false;
    // From the moment bind runs the set of keys is fixed, even before the portal has answered, so
    // a combination that isn't in m_order is turned down.
    if (m_state != State::Waiting) {
        // Bound with the others: it fires again once taken again.
        if (!m_order.contains(id))
            return false;
        m_keys[id].grabbed = true;
        return true;
    }
    Key& key = m_keys[id];
    key.keysym = keysym;
    key.modifiers = modifiers;
    key.grabbed = true;
    if (!m_order.contains(id))
        m_order << id;
    // Every key asked for while the app starts goes in one binding.
    if (m_order.size() == 1)
        QTimer::singleShot(0, this, &PortalGlobalKeys::bind);
    return true;
}

void PortalGlobalKeys::ungrab(quint32 keysym, Qt::KeyboardModifiers modifiers)
{
    // Only the flag changes: the portal keeps the binding and activated drops its presses. A key
    // let go before bind runs stays in m_order and is still bound, so it can be taken again later.
    if (auto it = m_keys.find(shortcutId(keysym, modifiers)); it != m_keys.end())
        it->grabbed = false;
}

QString PortalGlobalKeys::refusal() const
{
    return m_state == State::Refused ? QStringLiteral("the desktop's shortcuts portal didn't bind it")
                                     : QStringLiteral("the desktop's shortcuts portal binds keys only at start");
}

void PortalGlobalKeys::bind()
{
    // Grabbing the only queued key twice starts two timers, because m_order still holds one id.
    // The first one moves the state on and the second stops here.
    if (m_state != State::Waiting)
        return;
    m_state = State::Binding;
    // The portal makes the token part of a D-Bus object path, where braces and dashes aren't
    // allowed, so the UUID is written as bare hexadecimal digits.
    const QString token = QStringLiteral("halvane") + QUuid::createUuid().toString(QUuid::Id128);
    PortalRequest::call(kInterface, QStringLiteral("CreateSession"), {}, {{QStringLiteral("session_handle_token"), token}},
                        this, [this](uint code, const QVariantMap& results) {
                            const QString session = PortalRequest::sessionHandle(results);
                            // Code 0 means success, but without a session handle there is nothing
                            // to bind the keys in, so that counts as a refusal too.
                            if (code != 0 || session.isEmpty()) {
                                refuse(QStringLiteral("no session (code %1)").arg(code));
                                return;
                            }
                            bindInSession(session);
                        });
}

void PortalGlobalKeys::bindInSession(const QString& session)
{
    m_session = session;
    QList<Shortcut> shortcuts;
    // Going by m_order leaves out keys that were described but never grabbed, and keeps the order
    // in which they were asked for. A key without a purpose is described by its trigger.
    for (const QString& id : std::as_const(m_order)) {
        const Key& key = m_keys[id];
        shortcuts << Shortcut{id,
                              {{QStringLiteral("description"), key.purpose.isEmpty() ? trigger(key.keysym, key.modifiers) : key.purpose},
                               {QStringLiteral("preferred_trigger"), trigger(key.keysym, key.modifiers)}}};
    }
    PortalRequest::call(kInterface, QStringLiteral("BindShortcuts"),
                        {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(shortcuts), QString()}, {}, this,
                        [this](uint code, const QVariantMap& results) {
                            // Code 1 is the portal's answer for a request the user cancelled;
                            // other codes are logged as numbers.
                            if (code != 0) {
                                refuse(code == 1 ? QStringLiteral("the user declined them") : QStringLiteral("code %1").arg(code));
                                return;
                            }
                            // Set before the returned list is read, because that list only feeds
                            // the log: presses are passed on even when the portal sends none.
                            m_state = State::Bound;
                            QList<Shortcut> bound;
                            if (const QVariant given = results.value(QStringLiteral("shortcuts")); given.canConvert<QDBusArgument>())
                                given.value<QDBusArgument>() >> bound;
                            QStringList parts;
                            for (const Shortcut& s : std::as_const(bound)) {
                                const QString shown = s.properties.value(QStringLiteral("trigger_description")).toString();
                                parts << s.properties.value(QStringLiteral("description")).toString() + QStringLiteral(": ")
                                        + (shown.isEmpty() ? QStringLiteral("no key yet") : shown);
                            }
                            Log::line(QStringLiteral("the hot keys work through the desktop's shortcuts portal (%1)")
                                          .arg(parts.isEmpty() ? QStringLiteral("as the desktop binds them") : parts.join(QStringLiteral("; "))));
                        });
}

void PortalGlobalKeys::refuse(const QString& why)
{
    // Nothing here leaves Refused again, so later grabs fail without another request to the
    // portal.
    m_state = State::Refused;
    Log::line(QStringLiteral("the desktop's shortcuts portal didn't bind the hot keys (%1): bind a key to `%2` in the "
                             "desktop's shortcut settings (Settings › General shows how)")
                  .arg(why, DesktopShortcut::toggleCommand()));
}

void PortalGlobalKeys::activated(const QDBusMessage& message)
{
    // (o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QVariantList args = message.arguments();
    // The size is tested before the arguments are read, and the session path has to be this
    // object's own. Presses that arrive before the binding is confirmed are dropped.
    if (m_state != State::Bound || args.size() < 2 || args.at(0).value<QDBusObjectPath>().path() != m_session)
        return;
    const QString id = args.at(1).toString();
    const auto it = m_keys.constFind(id);
    // An unknown id and a key that was let go are both ignored. The stored keysym and modifiers
    // are emitted, so listeners see the values they grabbed with, not the portal's id.
    if (it != m_keys.constEnd() && it->grabbed)
        emit pressed(it->keysym, it->modifiers);
}
