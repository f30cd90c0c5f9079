#pragma once
// The checks' own reading of what a settings file's change touched, kept apart from the store's.

#include <QJsonObject>
#include <QStringList>

// The keys whose values differ between two readings of a file.
inline QStringList changedKeys(const QJsonObject& before, const QJsonObject& after)
{
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    QStringList changed;
    for (const QString& key : std::as_const(keys))
        if (before.value(key) != after.value(key))
            changed << key;
    return changed;
}
