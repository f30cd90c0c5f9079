/*
 * Binds a view to one stored value under a key that may change. Writes go straight to the
 * settings, and valueChanged comes back through their change signal, so no written value is held
 * here.
 */
#include "Settings/UserSetting.h"

#include "Support/Defaults.h"

UserSetting::UserSetting(QObject* parent)
    : UserSetting(Defaults::shared(), parent)
{
}

UserSetting::UserSetting(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == m_key)
            emit valueChanged();
    });
}

void UserSetting::setKey(const QString& key)
{
    if (key == m_key)
        return;
    m_key = key;
    emit keyChanged();
    emit valueChanged();
}

void UserSetting::setFallback(const QVariant& fallback)
{
    if (fallback == m_fallback)
        return;
    m_fallback = fallback;
    emit valueChanged();
}

QVariant UserSetting::value() const
{
    if (m_key.isEmpty())
        return m_fallback;
    const QVariant stored = m_defaults.value(m_key);
    // A stored null counts as absent, while a stored false or 0 wins over the fallback.
    return stored.isValid() && !stored.isNull() ? stored : m_fallback;
}

void UserSetting::setValue(const QVariant& value)
{
    // Without a key the write is dropped.
    if (!m_key.isEmpty())
        m_defaults.setValue(m_key, value);
}
