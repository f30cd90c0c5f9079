/*
 * Translates a text with Apertium and publishes the result or a note on what went wrong. start
 * reads the list of pairs in the background if it isn't there yet, then run takes the default pair
 * or, with several source languages, lets detect try one pair for each and keep the best.
 * choosePair skips that choice. Both raise m_serial, and callbacks compare it with the value they
 * captured, so a late result can't replace a newer request.
 */
#include "Widgets/Translation.h"

#include "Platform/Text/Apertium.h"
#include "Support/WorkPool.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

// Apertium marks a word it couldn't handle with a sign before it: "*" unknown, "#" not generated,
// "@" not transferred; several signs may stack ("@*bob").
const QRegularExpression& markedWord()
{
    // The lookbehind refuses a sign that follows a word character or another sign, so "a*b"
    // doesn't match and stacked signs are captured together: "@*bob" gives "@*" and "bob".
    static const QRegularExpression re(QStringLiteral("(?<![\\w*#@])([*#@]+)(\\w+)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// How often each sign stands before a word in `text`.
QHash<QChar, int> signCounts(const QString& text)
{
    QHash<QChar, int> counts;
    for (auto it = markedWord().globalMatch(text); it.hasNext();)
        for (const QChar sign : it.next().captured(1))
            ++counts[sign];
    return counts;
}

// Counts the distinct parts before the first hyphen: "es-en", "es-fr" and "de-en" make 2.
int sourceLanguageCount(const QStringList& pairs)
{
    QStringList seen;
    for (const QString& pair : pairs)
        if (const QString from = pair.section(QLatin1Char('-'), 0, 0); !seen.contains(from))
            seen << from;
    return int(seen.size());
}

} // namespace

// For the source "#tag" and the translation "#etiqueta *foo" the result is "#etiqueta foo": the
// source had one "#" to spend and no "*".
QString Translation::withoutMarks(const QString& translated, const QString& source)
{
    // As many signs of each kind as the source text had before its words stay (a hashtag, a
    // handle): the source's words are translated, so only the count tells them apart.
    QHash<QChar, int> own = signCounts(source);
    QString out;
    qsizetype at = 0;
    for (auto it = markedWord().globalMatch(translated); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += translated.mid(at, m.capturedStart() - at);
        for (const QChar sign : m.captured(1))
            if (own.value(sign) > 0) {
                // The allowance is spent from left to right, so the earliest signs are the ones
                // that stay.
                --own[sign];
                out += sign;
            }
        out += m.captured(2);
        at = m.capturedEnd();
    }
    return out + translated.mid(at);
}

double Translation::unknownShare(const QString& translated, const QString& source)
{
    static const QRegularExpression word(QStringLiteral("\\w+"), QRegularExpression::UseUnicodePropertiesOption);
    const qsizetype words = translated.count(word);
    // Without any words the translation counts as wholly unknown, which also avoids a division by
    // zero.
    if (words == 0)
        return 1;
    const QChar star(u'*');
    // The source's own stars don't count: "*a b" translated as "*a *c d" leaves 2 - 1 = 1 unknown
    // among 3 words. The floor of 0 covers a translation with fewer stars than its source.
    const int unknown = std::max(0, signCounts(translated).value(star) - signCounts(source).value(star));
    return double(unknown) / double(words);
}

QStringList Translation::candidates(const QStringList& pairs, const QString& language)
{
    // One pair per source language, the one into the user's language where there is one; the
    // user's default pair leads, so it wins a tie.
    QStringList out;
    const QString first = Apertium::defaultPair(pairs, language);
    if (!first.isEmpty())
        out << first;
    for (const QString& pair : pairs) {
        const QString from = pair.section(QLatin1Char('-'), 0, 0);
        const bool taken = std::any_of(out.begin(), out.end(), [&](const QString& p) { return p.section(QLatin1Char('-'), 0, 0) == from; });
        // The hyphen in the pattern keeps a source "en" from also taking pairs that begin with
        // "eng-".
        if (!taken)
            out << Apertium::defaultPair(pairs.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(from) + QLatin1Char('-'))), language);
    }
    // The cut bounds how many translations detect starts; the default pair is in front and
    // survives it.
    return out.mid(0, maxCandidates);
}

QString Translation::noteFor(const Apertium::Outcome& outcome, const QString& pair)
{
    using Kind = Apertium::Outcome::Kind;
    switch (outcome.kind) {
    case Kind::translated: return {};
    case Kind::notInstalled: return notInstalled;
    case Kind::failed:
        return outcome.detail.isEmpty() ? QStringLiteral("The %1 translator failed.").arg(pair)
                                        : QStringLiteral("The %1 translator failed: %2").arg(pair, outcome.detail);
    case Kind::timedOut: return QStringLiteral("The %1 translator took too long and was stopped.").arg(pair);
    case Kind::empty: return QStringLiteral("The %1 translator returned nothing.").arg(pair);
    }
    return {};
}

void Translation::start(const QString& text)
{
    m_text = text;
    m_translated.clear();
    m_note.clear();
    m_busy = true;
    const int serial = ++m_serial;
    // Announced before the work begins, so views can drop the old result and show the busy state.
    emit changed();
    if (m_pairsRead) {
        run();
        return;
    }
    WorkPool::inBackground(
        this, [] { return Apertium::pairs(); },
        [this, serial](const QStringList& pairs) {
            // The list is kept even when a newer start has taken over, since it doesn't depend on
            // the text; only the newest start goes on to run.
            m_pairs = pairs;
            m_pairsRead = true;
            if (serial == m_serial)
                run();
        });
}

void Translation::choosePair(const QString& pair)
{
    // Until the list has been read it is empty, so any choice is ignored.
    if (!m_pairs.contains(pair))
        return;
    m_pair = pair;
    m_translated.clear();
    m_busy = true;
    // Outdates a detection or translation still under way, whose result would otherwise replace
    // this choice.
    ++m_serial;
    emit changed();
    runPair();
}

void Translation::run()
{
    // A new text picks its pair from what it reads as: each source language is tried, and the
    // one that knows the most of its words wins.
    if (sourceLanguageCount(m_pairs) > 1) {
        detect();
        return;
    }
    m_pair = Apertium::defaultPair(m_pairs, Apertium::userLanguage());
    runPair();
}

void Translation::detect()
{
    struct Tries {
        QStringList pairs;
        QList<std::optional<Apertium::Outcome>> outcomes;
        int left = 0;
    };
    // Shared by the callbacks, so it lives until the last of them is gone.
    auto tries = std::make_shared<Tries>();
    tries->pairs = candidates(m_pairs, Apertium::userLanguage());
    tries->outcomes.resize(tries->pairs.size());
    // Set in full before the first translation starts, so no early answer can be taken for the
    // last one.
    tries->left = int(tries->pairs.size());
    const int serial = m_serial;
    const QString text = m_text;
    for (int i = 0; i < tries->pairs.size(); ++i) {
        Apertium::translate(tries->pairs.at(i), text, this, [this, tries, i, serial, text](const Apertium::Outcome& outcome) {
            tries->outcomes[i] = outcome;
            // Answers may arrive in any order; each is stored at its own index and only the last
            // one decides.
            if (--tries->left > 0 || serial != m_serial)
                return;
            int best = 0;
            // A failed try scores 1.5, worse than a text with every word unknown (1) but below the
            // initial 2, so a pair is picked even if all fail. The comparison is strict: with 0.4,
            // 1.5 and 0.4 the first wins.
            double fewest = 2;
            for (int j = 0; j < tries->outcomes.size(); ++j) {
                const Apertium::Outcome& o = *tries->outcomes.at(j);
                const double share = o.kind == Apertium::Outcome::Kind::translated ? unknownShare(o.text, text) : 1.5;
                if (share < fewest) {
                    fewest = share;
                    best = j;
                }
            }
            m_pair = tries->pairs.at(best);
            show(*tries->outcomes.at(best), m_pair);
        });
    }
}

void Translation::show(const Apertium::Outcome& outcome, const QString& pair)
{
    m_busy = false;
    // m_text is still the source of this outcome, because both callers check the serial first.
    m_translated = withoutMarks(outcome.text, m_text);
    m_note = noteFor(outcome, pair);
    emit changed();
}

void Translation::runPair()
{
    // With no pair to use, the request ends here, so the busy state must be cleared by hand.
    if (m_pair.isEmpty()) {
        m_busy = false;
        m_note = notInstalled;
        emit changed();
        return;
    }
    const int serial = m_serial;
    const QString pair = m_pair;
    Apertium::translate(m_pair, m_text, this, [this, serial, pair](const Apertium::Outcome& outcome) {
        if (serial != m_serial)
            return; // a newer text or pair took over
        show(outcome, pair);
    });
}
