/*
 * Sorts command words in one pass into positionals, options with a value and bare flags, which the
 * lookups below then read.
 */
#include "CLI/BraskCLI.h"

namespace BraskCLI {

namespace {

bool isOptionWord(const QString& word) { return word.startsWith(QLatin1String("--")); }

} // namespace

Args::Args(const QStringList& words)
{
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        if (!isOptionWord(word)) {
            positional << word;
            continue;
        }
        const QString name = word.mid(2);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        // Only the first equals sign splits: `--a=b=c` gives a the value `b=c`, and `--a=` an
        // empty value rather than a flag.
        if (equals >= 0) {
            options.insert(name.left(equals), name.mid(equals + 1));
        } else if (i + 1 < words.size() && !isOptionWord(words.at(i + 1))) {
            // The next word is consumed as the value, so a bare flag must come last or before
            // another `--` word.
            options.insert(name, words.at(i + 1));
            ++i;
        } else {
            flags.insert(name);
        }
    }
}

bool Args::flag(const QString& name) const
{
    return flags.contains(name) || options.value(name) == QLatin1String("true");
}

std::optional<QString> Args::option(const QString& name) const
{
    const auto it = options.constFind(name);
    if (it == options.cend())
        return std::nullopt;
    return *it;
}

} // namespace BraskCLI
