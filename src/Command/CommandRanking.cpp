#include "Command/CommandRanking.h"

#include <QJsonArray>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace CommandRanking {

namespace {

bool isSimple(const QString& text)
{
    // Below U+0300 no character combines with its neighbour, except CR before LF.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300 && c != u'\r'; });
}

QString folded(const QString& text)
{
    const QString lower = text.toLower();
    return isSimple(lower) ? lower : lower.normalized(QString::NormalizationForm_C);
}

bool boundaryAt(const QString& text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

bool startsWith(const QString& text, const QString& q, bool simple)
{
    return text.startsWith(q) && (simple || boundaryAt(text, q.size()));
}

bool contains(const QString& text, const QString& q, bool simple)
{
    for (qsizetype at = text.indexOf(q); at >= 0; at = text.indexOf(q, at + 1))
        if (simple || (boundaryAt(text, at) && boundaryAt(text, at + q.size())))
            return true;
    return false;
}

QStringList graphemes(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    while (finder.toNextBoundary() >= 0) {
        out << text.mid(from, finder.position() - from);
        from = finder.position();
    }
    return out;
}

bool isLetterOrNumber(const QString& grapheme)
{
    if (grapheme.isEmpty())
        return false;
    const QList<uint> points = grapheme.left(2).toUcs4();
    return !points.isEmpty() && QChar::isLetterOrNumber(char32_t(points.first()));
}

QStringList titleWords(const QString& title, bool simple)
{
    QStringList words;
    QString word;
    const auto take = [&](const QString& character) {
        if (isLetterOrNumber(character)) {
            word += character;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    };
    if (simple)
        for (QChar c : title)
            take(QString(c));
    else
        for (const QString& g : graphemes(title))
            take(g);
    if (!word.isEmpty())
        words << word;
    return words;
}

bool isSimpleSubsequence(const QString& needle, const QString& haystack)
{
    qsizetype at = 0;
    for (QChar c : needle) {
        at = haystack.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

QString prepareQuery(const QString& query)
{
    qsizetype from = 0, to = query.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(query.at(from)))
        ++from;
    while (to > from && blank(query.at(to - 1)))
        --to;
    return folded(query.mid(from, to - from));
}

Prepared prepare(const CommandItem& item)
{
    Prepared p;
    p.title = folded(item.title);
    const QString keywords = folded(item.keywords);
    p.searched = p.title + u' ' + keywords + u' ' + folded(item.subtitle);
    p.simple = isSimple(p.searched);
    p.titleWords = titleWords(p.title, p.simple);
    p.keywordWords = keywords.split(u' ', Qt::SkipEmptyParts);
    return p;
}

bool isSubsequence(const QString& needle, const QString& haystack)
{
    if (isSimple(needle) && isSimple(haystack))
        return isSimpleSubsequence(needle, haystack);
    const QStringList wanted = graphemes(needle), have = graphemes(haystack);
    qsizetype at = 0;
    for (const QString& g : wanted) {
        at = have.indexOf(g, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

int matchScore(const QString& q, const Prepared& e)
{
    if (q == e.title)
        return 100;
    if (startsWith(e.title, q, e.simple))
        return 80;
    for (const QString& word : e.titleWords)
        if (startsWith(word, q, e.simple))
            return 60;
    for (const QString& word : e.keywordWords)
        if (startsWith(word, q, e.simple))
            return 45;
    if (contains(e.searched, q, e.simple))
        return 30;
    const bool oneCharacter = q.size() < 2 || (!isSimple(q) && graphemes(q).size() < 2);
    if (oneCharacter)
        return 0;
    return (e.simple && isSimple(q) ? isSimpleSubsequence(q, e.title) : isSubsequence(q, e.title)) ? 15 : 0;
}

int score(const QString& q, const CommandItem& item, const Prepared& entry)
{
    const int match = matchScore(q, entry);
    return match == 0 ? 0 : match + CommandItem::groupBonus(item.group);
}

int score(const QString& q, const CommandItem& item) { return score(q, item, prepare(item)); }

Usage usageFromJson(const QJsonObject& stored)
{
    Usage usage;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (!it.value().isArray())
            return {};
        QList<double> numbers;
        for (const QJsonValue& v : it.value().toArray()) {
            if (!v.isDouble())
                return {};
            numbers << v.toDouble();
        }
        usage.insert(it.key(), numbers);
    }
    return usage;
}

QJsonObject usageToJson(const Usage& usage)
{
    QJsonObject out;
    for (auto it = usage.begin(); it != usage.end(); ++it) {
        QJsonArray numbers;
        for (double n : it.value())
            numbers.append(n);
        out.insert(it.key(), numbers);
    }
    return out;
}

double boost(const Usage& usage, const QString& id, double nowSeconds)
{
    const auto it = usage.constFind(id);
    if (it == usage.cend() || it->size() != 2 || !std::isfinite(it->at(0)) || !std::isfinite(it->at(1)))
        return 0;
    // A run stamped in the future counts as just now.
    const double days = std::max(0.0, (nowSeconds - it->at(1)) / 86400);
    const double value = std::min(3 * it->at(0), 20.0) / (1 + days / 3);
    return std::isfinite(value) ? std::max(0.0, value) : 0;
}

void record(Usage& usage, const QString& id, double nowSeconds)
{
    if (id == QLatin1String("answer"))
        return;
    const QList<double> before = usage.value(id);
    const double runs = before.isEmpty() || !std::isfinite(before.first()) ? 0 : before.first();
    usage.insert(id, {runs + 1, nowSeconds});
}

QList<CommandItem> rank(const QList<CommandItem>& catalog, const QList<Prepared>& prepared, const QString& q,
                        const Usage& usage, double nowSeconds)
{
    struct Scored {
        qsizetype index;
        double total;
        double boost;
    };
    QList<Scored> kept;
    const bool empty = q.isEmpty();
    for (qsizetype i = 0; i < catalog.size(); ++i) {
        const CommandItem& item = catalog.at(i);
        double base = 1;
        if (empty) {
            if (item.group != CommandItem::Group::Tab && item.group != CommandItem::Group::Action)
                continue;
        } else {
            base = score(q, item, prepared.at(i));
            if (base <= 0)
                continue;
        }
        const double b = usage.isEmpty() ? 0 : boost(usage, item.id, nowSeconds);
        kept.append({i, base + b, b});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) { return a.total > b.total; });
    kept.resize(std::min<qsizetype>(kept.size(), empty ? emptyCandidates : queryLimit));
    QList<CommandItem> out;
    for (const Scored& s : kept) {
        if (empty && (s.boost <= 0 || out.size() == emptyLimit))
            continue;
        out << catalog.at(s.index);
    }
    return out;
}

} // namespace CommandRanking
