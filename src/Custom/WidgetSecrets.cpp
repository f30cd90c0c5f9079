/*
 * Keeps widget secrets in the keyring and derives from a secret's name how it is labelled and
 * typed in. Writes and removals go to SecretStore under one service, while missing reads through
 * CommandRunner::secret. label and isPlain work on the text they are given and touch no keyring.
 */
#include "Custom/WidgetSecrets.h"

#include "Custom/CommandRunner.h"
#include "Platform/Secrets/SecretStore.h"

namespace WidgetSecrets {

QString service() { return QStringLiteral("halvane"); }

bool save(const QString& name, const QString& value)
{
    return SecretStore::store(service(), name, value, service() + QLatin1Char(' ') + name).has_value();
}

bool remove(const QString& name) { return SecretStore::remove(service(), name).has_value(); }

QStringList missing(const QStringList& names)
{
    QStringList result;
    for (const QString& name : names) {
        const auto value = CommandRunner::secret(name);
        if (!value || value->isEmpty())
            result << name;
    }
    return result;
}

bool saveTyped(const QStringList& names, const QMap<QString, QString>& typed)
{
    bool ok = true;
    for (const QString& name : names) {
        // A name without an entry in the map gives an empty string and is skipped like a blank
        // field, so leaving a field empty keeps the stored secret.
        const QString value = typed.value(name).trimmed();
        if (value.isEmpty())
            continue;
        if (!save(name, value))
            ok = false;
    }
    return ok;
}

QString label(const QString& name, const std::optional<QString>& widgetId)
{
    QStringList words = name.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    // Two words are required so that dropping the prefix leaves something to show. "github-stars"
    // becomes "GITHUB_STARS", which starts with the "GITHUB" of "GITHUB_TOKEN".
    if (words.size() >= 2 && widgetId) {
        const QString prefix = widgetId->toUpper().replace(QLatin1Char('-'), QLatin1Char('_'));
        if (prefix.startsWith(words.first()))
            words.removeFirst();
    }
    static const QStringList kept = {QStringLiteral("API"), QStringLiteral("IP"), QStringLiteral("URL"),
                                     QStringLiteral("ID"), QStringLiteral("AWS"), QStringLiteral("SSH"),
                                     QStringLiteral("DNS")};
    // Listed abbreviations stay in capitals wherever they stand, so "SSH_KEY" becomes "SSH key".
    // Empty parts were dropped by the split, so word[0] exists.
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString& word = words[i];
        if (kept.contains(word))
            continue;
        word = word.toLower();
        if (i == 0)
            word[0] = word[0].toUpper();
    }
    return words.join(QLatin1Char(' '));
}

bool isPlain(const QString& name)
{
    // The match is case-sensitive and looks at the end of the name: "GITHUB_USER" is plain,
    // "GITHUB_TOKEN" is not.
    static const QStringList suffixes = {QStringLiteral("USERNAME"), QStringLiteral("USER"), QStringLiteral("EMAIL"),
                                         QStringLiteral("IP"), QStringLiteral("REGION"), QStringLiteral("ACCOUNT"),
                                         QStringLiteral("ORG"), QStringLiteral("HOST"), QStringLiteral("URL")};
    for (const QString& suffix : suffixes) {
        if (name.endsWith(suffix))
            return true;
    }
    // "ID" only as a word of its own: CLIENT_ID is an identifier, ANDROID is not.
    return name == QLatin1String("ID") || name.endsWith(QLatin1String("_ID"));
}

} // namespace WidgetSecrets
