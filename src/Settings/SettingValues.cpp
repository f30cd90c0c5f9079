/*
 * Connects settings controls to the stored settings through QVariant. A write is converted to the
 * setting's own type and handed to Defaults; the cached value isn't touched there but in
 * takeStored, which runs when Defaults reports a change. SettingValues makes these objects on
 * demand and keeps one per key.
 */
#include "Settings/SettingValues.h"

#include "Support/Defaults.h"
#include "Support/Log.h"

namespace {

// A JSON object is unpacked into a QVariantMap; other types take the template below and are
// wrapped as they are.
QVariant shown(const QJsonObject& value) { return value.toVariantMap(); }
template <typename T>
QVariant shown(const T& value)
{
    return QVariant::fromValue(value);
}

template <typename T>
bool writeThrough(Defaults& defaults, const Setting<T>& setting, const QVariant& given)
{
    QString problem;
    const std::optional<T> value = UserSettings::read(setting, QJsonValue::fromVariant(given), problem);
    // Both tests are needed: a value read together with a problem is refused too. The result is
    // that of Defaults::set, so false covers a failed write as well as a refused value.
    if (value && problem.isEmpty())
        return defaults.set(setting, *value);
    Log::line(QStringLiteral("%1: the setting \"%2\" wasn't written from the settings window: it %3")
                  .arg(defaults.filePath(), setting.key, problem.isEmpty() ? QStringLiteral("can't hold that") : problem));
    return false;
}

} // namespace

SettingValue::SettingValue(Defaults& defaults, AnySetting setting, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_setting(setting)
    , m_value(stored())
{
    // The visit recovers the setting's concrete type from the variant. Passing this as context
    // ties the observer to this object.
    std::visit([this](const auto* s) { m_defaults.follow(*s, this, [this] { takeStored(); }); }, m_setting);
}

QVariant SettingValue::stored() const
{
    return std::visit([this](const auto* s) { return shown(m_defaults.get(*s)); }, m_setting);
}

void SettingValue::takeStored()
{
    QVariant now = stored();
    // A notification that leaves the value equal is dropped, so bindings aren't run again for
    // nothing.
    if (now == m_value)
        return;
    m_value = std::move(now);
    emit valueChanged();
}

void SettingValue::setValue(const QVariant& value)
{
    const bool written = std::visit([&](const auto* s) { return writeThrough(m_defaults, *s, value); }, m_setting);
    // A refused value leaves the control showing what it was set to: tell it the stored one again.
    if (!written)
        emit valueChanged();
}

SettingValues::SettingValues(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
}

SettingValue* SettingValues::of(const QString& key)
{
    if (SettingValue* made = m_values.value(key))
        return made;
    const int index = UserSettings::indexOf(key);
    if (index < 0 || !UserSettings::shownAsStored(UserSettings::all().at(index))) {
        Log::line(QStringLiteral("The settings window asked for \"%1\", which no HALVANE_PANE_SETTING declares").arg(key));
        return nullptr;
    }
    // Parented to this object, which therefore owns it; the hash only holds a plain pointer.
    auto* value = new SettingValue(m_defaults, UserSettings::all().at(index), this);
    m_values.insert(key, value);
    return value;
}
