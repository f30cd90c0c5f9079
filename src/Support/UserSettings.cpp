#include "Support/UserSettings.h"

#include "Support/Defaults.h"

#include <QJsonArray>

namespace UserSettings {

const QList<Entry>& table()
{
    static const QList<Entry> entries{
        {SettingKey::settingsPage, Type::string, QStringLiteral("general")},
        {SettingKey::onboarded, Type::boolean, false},
        {SettingKey::packs, Type::stringList, QJsonValue::Undefined},
        {SettingKey::notchDisplay, Type::string, QStringLiteral("follow")},
        {SettingKey::hideInFullScreen, Type::boolean, true},
        {SettingKey::openOnHover, Type::boolean, true},
        {SettingKey::hoverDelay, Type::number, 0.15},
        {SettingKey::showMediaLive, Type::boolean, true},
        {SettingKey::notchScale, Type::number, 1.0},
        {SettingKey::notchStyle, Type::string, QStringLiteral("black")},
        {SettingKey::hiddenTabs, Type::stringList, QJsonArray()},
        {SettingKey::tabOrder, Type::stringList, QJsonArray()},
        {SettingKey::approvalSound, Type::boolean, true},
        {SettingKey::peekOnApproval, Type::boolean, true},
        {SettingKey::answerFromNotch, Type::boolean, true},
        {SettingKey::claudeLiveLimits, Type::boolean, false},
        {SettingKey::clipCycleEnabled, Type::boolean, true},
        {SettingKey::laterCloseTabs, Type::boolean, true},
        {SettingKey::feedbackEmail, Type::string, QString()},
        {SettingKey::screenshotsEnabled, Type::boolean, false},
        {SettingKey::shotStyle, Type::dictionary, QJsonValue::Undefined},
        {SettingKey::commandUsage, Type::dictionary, QJsonObject()},
        {SettingKey::dismissedLive, Type::stringList, QJsonArray()},
        {SettingKey::seededExampleWidgets, Type::boolean, false},
        {SettingKey::studioAgent, Type::string, QJsonValue::Undefined},
        {SettingKey::focusMode, Type::string, QStringLiteral("timer")},
        {SettingKey::focusSound, Type::string, QStringLiteral("none")},
        {SettingKey::focusVolume, Type::number, 0.4},
        {SettingKey::focusStartShortcut, Type::string, QString()},
        {SettingKey::focusEndShortcut, Type::string, QString()},
        {SettingKey::pickedColors, Type::stringList, QJsonArray()},
        {SettingKey::shelfFiles, Type::stringList, QJsonArray()},
        {SettingKey::updateReminderForBuild, Type::string, QJsonValue::Undefined},
    };
    return entries;
}

const Entry* find(QStringView key)
{
    for (const Entry& entry : table())
        if (entry.key == key)
            return &entry;
    return nullptr;
}

bool hasType(const QJsonValue& value, Type type)
{
    switch (type) {
    case Type::boolean: return value.isBool();
    case Type::number: return value.isDouble();
    case Type::string: return value.isString();
    case Type::dictionary: return value.isObject();
    case Type::stringList:
        if (!value.isArray())
            return false;
        for (const QJsonValue& item : value.toArray())
            if (!item.isString())
                return false;
        return true;
    }
    return false;
}

void registerDefaults(Defaults& defaults)
{
    defaults.registerDefaults({
        {SettingKey::approvalSound, true},
        {SettingKey::peekOnApproval, true},
        {SettingKey::showMediaLive, true},
        {SettingKey::claudeLiveLimits, false},
        {SettingKey::clipCycleEnabled, true},
        {SettingKey::answerFromNotch, true},
    });
}

} // namespace UserSettings
