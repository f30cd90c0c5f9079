#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Offline translation through Apertium: `apertium -l` lists the installed pairs ("eng-spa"), and
// `apertium PAIR` translates standard input. Run without a shell, with a time-out and capped
// output; nothing goes to a web service.
namespace Apertium {

// The pairs of `apertium -l`'s output, one a line, blanks trimmed.
QStringList parsePairs(const QByteArray& output);
// The installed pairs; empty without Apertium. Blocking: call off the main thread.
QStringList pairs();
// The first pair whose target language is `language` (a three-letter code: "spa-eng" and
// "spa-eng_US" both target "eng"), else the first pair; empty for no pairs.
QString defaultPair(const QStringList& pairs, const QString& language);
// The user's language as a three-letter code ("eng").
QString userLanguage();

// Translates `text` with `pair`; `done` runs once on the context's thread with the translation,
// or nothing when Apertium failed, took longer than `timeoutMs` or isn't installed.
void translate(const QString& pair, const QString& text, QObject* context,
               std::function<void(std::optional<QString>)> done, int timeoutMs = 10'000);

} // namespace Apertium
