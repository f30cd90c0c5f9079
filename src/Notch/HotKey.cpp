/*
 * Grabs one key combination from a GlobalKeys source and runs an action when it is pressed. Each
 * registered key listens to the source's pressed signal and skips combinations that aren't its
 * own. A match is queued by id and looked up in a shared registry when it runs, so unregister,
 * which the destructor also calls, cancels presses still waiting. The registry and the id counter
 * have no lock, so keys are to be made and dropped on one thread.
 */
#include "Notch/HotKey.h"

#include "Platform/GlobalKeys.h"
#include "Support/Log.h"

#include <QHash>
#include <QTimer>

#include <X11/keysym.h>

namespace {

QHash<quint32, HotKey*>& registry()
{
    static QHash<quint32, HotKey*> keys;
    return keys;
}

quint32 s_nextID = 1;

QString keyName(quint32 keysym)
{
    switch (keysym) {
    case XK_space:
        return QStringLiteral("Space");
    case XK_Return:
        return QStringLiteral("Return");
    case XK_Tab:
        return QStringLiteral("Tab");
    case XK_Escape:
        return QStringLiteral("Escape");
    case XK_Left:
        return QStringLiteral("Left");
    case XK_Right:
        return QStringLiteral("Right");
    case XK_Up:
        return QStringLiteral("Up");
    case XK_Down:
        return QStringLiteral("Down");
    default:
        break;
    }
    // For printable ASCII the keysym equals the character code: XK_l, 0x6c, gives "L". Space,
    // 0x20, was caught above and would show as a blank here; XK_F1 falls through to "0xffbe".
    if (keysym >= 0x20 && keysym < 0x7f)
        return QString(QChar(char16_t(keysym))).toUpper();
    return QStringLiteral("0x%1").arg(keysym, 0, 16);
}

} // namespace

HotKey::HotKey(quint32 keysym, Qt::KeyboardModifiers modifiers, std::function<void()> action, const QString& purpose)
    : HotKey(keysym, modifiers, std::move(action), GlobalKeys::shared(), purpose)
{
}

HotKey::HotKey(quint32 keysym, Qt::KeyboardModifiers modifiers, std::function<void()> action, GlobalKeys& keys,
               const QString& purpose)
    : m_keys(keys)
    , m_keysym(keysym)
    , m_modifiers(modifiers)
    , m_action(std::move(action))
    , m_id(s_nextID++)
{
    // Comes before the grab, so the source already has the purpose when it is asked for the key.
    if (!purpose.isEmpty())
        m_keys.describe(keysym, modifiers, purpose);
    m_registered = m_keys.grab(keysym, modifiers);
    if (!m_registered) {
        // A desktop with no global keys at all refuses every key alike: the start-up's one line
        // says so, not one per key.
        if (m_keys.available())
            Log::line(QStringLiteral("couldn't register the hot key %1: %2").arg(text(), m_keys.refusal()));
        // A refused key never connects or enters the registry, so unregister has nothing to undo.
        return;
    }
    registry().insert(m_id, this);
    // The lambda holds copies and the id, never this; with the source as context, the connection
    // also ends when the source goes.
    m_connection = QObject::connect(&keys, &GlobalKeys::pressed, &keys,
                                    [source = &keys, id = m_id, keysym, modifiers](quint32 sym, Qt::KeyboardModifiers mods) {
                                        if (sym != keysym || mods != modifiers)
                                            return;
                                        // The action runs from the event loop, never inside the source's event handling; a
                                        // key unregistered meanwhile does nothing.
                                        QTimer::singleShot(0, source, [id] {
                                            if (HotKey* key = registry().value(id))
                                                key->m_action();
                                        });
                                    });
}

HotKey::~HotKey() { unregister(); }

void HotKey::unregister()
{
    // Makes a second call do nothing, such as the destructor's after an explicit unregister.
    if (!m_registered)
        return;
    QObject::disconnect(m_connection);
    m_keys.ungrab(m_keysym, m_modifiers);
    m_registered = false;
    registry().remove(m_id);
}

QString HotKey::text() const
{
    QStringList parts;
    // The order is fixed, however the flags were combined: Shift and Meta with XK_l give
    // "Super+Shift+L".
    if (m_modifiers & Qt::MetaModifier)
        parts << QStringLiteral("Super");
    if (m_modifiers & Qt::ControlModifier)
        parts << QStringLiteral("Ctrl");
    if (m_modifiers & Qt::AltModifier)
        parts << QStringLiteral("Alt");
    if (m_modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("Shift");
    parts << keyName(m_keysym);
    return parts.join(QLatin1Char('+'));
}
