#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Widget secrets: one keyring item per declared name, service "halvane", account the name
// exactly as declared, shared by every widget that declares it. Every call may block on
// D-Bus: the application makes them off the main thread.
namespace WidgetSecrets {

// The service of every widget secret.
QString service();

// Writes the value as given (no trimming), replacing the older item in one step: when the
// write fails the old value is still there. True when the keyring now holds the value.
bool save(const QString& name, const QString& value);

// Removes the item; removing nothing is no error. False when the keyring couldn't be asked or
// refused the removal.
bool remove(const QString& name);

// The names, in order, whose value can't be read (no item, a locked keyring, an empty value).
QStringList missing(const QStringList& names);

// What the secrets card saves: for each name in order, the typed value trimmed of white space;
// empty values are skipped. False when at least one write failed (the others still happen).
bool saveTyped(const QStringList& names, const QMap<QString, QString>& typed);

// The readable label of a name: "OPENAI_API_KEY" → "Openai API key"; with the widget id
// "github-stars", "GITHUB_TOKEN" → "Token" (the widget's prefix word is dropped).
QString label(const QString& name, const std::optional<QString>& widgetId = std::nullopt);

// True when the value is a plain setting (a user name, an address, an identifier) shown in a
// plain text field; everything else gets a field that hides what is typed.
bool isPlain(const QString& name);

} // namespace WidgetSecrets
