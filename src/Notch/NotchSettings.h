#pragma once

#include <QString>
#include <QStringList>

// Typed reads of the user settings the notch uses; a value of another type
// counts as absent. Read at each use, so a change in the settings window
// applies at once.
namespace NotchSettings {

bool boolValue(const QString& key, bool fallback);
double doubleValue(const QString& key, double fallback);
QString stringValue(const QString& key, const QString& fallback);
QStringList stringList(const QString& key);

} // namespace NotchSettings
