#pragma once

#include "Command/CommandItem.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <vector>

// How the command bar orders its entries: the match score of an entry against the typed query,
// the bonus of its group, and the boost of the entries the user ran often and lately. Pure.
//
// Texts compare as user-perceived characters: both sides are lower-cased and NFC-normalised, and
// a match must begin and end between characters, so "x" never matches the first half of "x̃".
namespace CommandRanking {

// Whether every UTF-16 unit of `text` is a character of its own, no unit joining its neighbour
// (the common case, where cutting and matching need no boundary finder).
bool isSimple(QStringView text);

// The query as the ranking reads it: spaces and tabs trimmed (line ends stay), lower-cased, NFC.
QString prepareQuery(const QString& query);

// An entry's texts, prepared once per catalogue build, laid out so that matching a query
// allocates nothing.
struct Prepared {
    struct Span {
        qsizetype start = 0;
        qsizetype end = 0;
    };
    // The title, keywords and subtitle, lower-cased, NFC, joined by spaces; the title comes first.
    QString searched;
    qsizetype titleSize = 0;
    QVarLengthArray<Span, 8> titleWords; // the title's runs of letters and digits
    QVarLengthArray<Span, 8> keywordWords; // the keywords between single spaces
    // Whether a character ends before each position of `searched`; empty when every UTF-16 unit
    // is a character of its own (the common case, fast).
    std::vector<bool> boundaries;
    quint64 mask = 0; // a bit for every UTF-16 unit in `searched` (see `Query::mask`)
    quint64 titleMask = 0; // the same for the title alone
    quint64 titleWordStarts = 0; // the bits of the first units of the title's words
    quint64 keywordStarts = 0; // and of the keywords
    bool titleSimple = true; // the title alone has no character of more than one unit

    bool simple() const { return boundaries.empty(); }
    QStringView title() const { return QStringView(searched).first(titleSize); }
};
Prepared prepare(const CommandItem& item);

// The prepared texts of the last catalogue, so that a refresh prepares only the entries that are
// new or whose texts changed; the catalogue is built anew on every keystroke, its texts rarely.
class PreparedCache {
public:
    // One entry per catalogue row, in order.
    const QList<Prepared>& prepare(const QList<CommandItem>& catalog);

private:
    struct Key {
        QString id;
        QString title;
        QString keywords;
        QString subtitle;
        bool taken = false;
        bool matches(const CommandItem& item) const
        {
            return !taken && id == item.id && title == item.title && keywords == item.keywords && subtitle == item.subtitle;
        }
    };
    QList<Key> m_keys;
    QList<Prepared> m_prepared;
};

// A prepared query, read once per keystroke rather than once per entry.
struct Query {
    QString text;
    quint64 mask = 0; // an entry whose mask lacks one of these bits can't match
    bool simple = true;
    bool oneCharacter = true;
    QList<qsizetype> characterEnds; // where each character ends, when not simple
};
Query query(const QString& prepared);

// 100 the whole title, 80 its start, 60 a word's start, 45 a keyword's start, 30 anywhere in the
// searched text, 15 a subsequence of the title (two characters or more), else 0.
int matchScore(const Query& q, const Prepared& entry);
int matchScore(const QString& q, const Prepared& entry);
// The match score plus the group's bonus, or 0 when nothing matches.
int score(const QString& q, const CommandItem& item);
int score(const QString& q, const CommandItem& item, const Prepared& entry);

// Whether the characters of `needle` appear in `haystack` in the same order.
bool isSubsequence(const QString& needle, const QString& haystack);

// The usage memory: per entry id, the stored numbers (a run count and the last run's time in
// seconds since 1970 when well formed).
using Usage = QHash<QString, QList<double>>;
// A stored memory; an entry that isn't an array of numbers is skipped (and logged), the rest kept.
Usage usageFromJson(const QJsonObject& stored);
QJsonObject usageToJson(const Usage& usage);
// min(3n, 20) / (1 + days since the last run / 3); 0 unless the stored value is two finite
// numbers. Never negative, never infinite.
double boost(const Usage& usage, const QString& id, double nowSeconds);
// One more run of `id` at `nowSeconds`; the answer is never recorded.
void record(Usage& usage, const QString& id, double nowSeconds);

inline constexpr int queryLimit = 40;
inline constexpr int emptyCandidates = 12;
inline constexpr int emptyLimit = 6;

// The ranked list for a prepared query, without the answer: the matching entries by score plus
// boost (ties keep catalogue order), at most 40; for the empty query the tabs and actions the user
// ran, at most 6 of the first 12. `prepared` holds one entry per catalogue row.
QList<CommandItem> rank(const QList<CommandItem>& catalog, const QList<Prepared>& prepared, const QString& q,
                        const Usage& usage, double nowSeconds);

} // namespace CommandRanking
