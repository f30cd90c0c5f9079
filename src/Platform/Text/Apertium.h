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

// What one run came to: the translation, or why there is none.
struct Outcome {
    enum class Kind { translated,
                      notInstalled,
                      failed, // a non-zero exit or a crash; `detail` is standard error's first line
                      timedOut,
                      empty }; // exited cleanly with nothing on standard output
    Kind kind = Kind::notInstalled;
    QString text; // the translation
    QString detail;
};

// Translates `text` with `pair` under the C.UTF-8 locale (a user locale that isn't generated
// makes Apertium print nothing); `done` runs once on the context's thread.
void translate(const QString& pair, const QString& text, QObject* context, std::function<void(Outcome)> done,
               int timeoutMs = 10'000);

} // namespace Apertium
