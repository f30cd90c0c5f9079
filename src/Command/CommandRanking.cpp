#include "Command/CommandRanking.h"

#include "Support/Log.h"

#include <QJsonArray>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace CommandRanking {

namespace {

QString folded(const QString& text)
{
    const QString lower = text.toLower();
    return isSimple(lower) ? lower : lower.normalized(QString::NormalizationForm_C);
}

// Letters and digits get a bit each; every other unit shares one of the remaining 28.
int maskBit(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return c - u'a';
    if (c >= u'0' && c <= u'9')
        return 26 + (c - u'0');
    return 36 + c % 28;
}

quint64 maskOf(QStringView text)
{
    quint64 mask = 0;
    for (QChar c : text)
        mask |= quint64(1) << maskBit(c.unicode());
    return mask;
}

std::vector<bool> boundariesOf(const QString& text)
{
    std::vector<bool> out(size_t(text.size()) + 1, false);
    out.front() = out.back() = true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary())
        out[size_t(at)] = true;
    return out;
}

// Whether a character boundary lies at `position` of the entry's text cut at `end` (the title's
// end or the whole text's). No break between two characters depends on what follows them, so the
// title's boundaries are those of the whole text before its end; and a word or keyword begins
// after a whole character that no rule joins to what follows, so its boundaries are those of
// the text it was cut from.
bool boundary(const Prepared& e, qsizetype position, qsizetype end)
{
    return e.boundaries.empty() || position <= 0 || position >= end || e.boundaries[size_t(position)];
}

bool isLetterOrNumberAt(QStringView text, qsizetype at)
{
    char32_t c = text[at].unicode();
    if (QChar::isHighSurrogate(c) && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        c = QChar::surrogateToUcs4(text[at], text[at + 1]);
    return QChar::isLetterOrNumber(c);
}

void findTitleWords(Prepared& p)
{
    const QStringView title = p.title();
    qsizetype wordStart = -1;
    for (qsizetype at = 0; at < title.size();) {
        qsizetype next = at + 1;
        while (!boundary(p, next, p.titleSize))
            ++next;
        if (isLetterOrNumberAt(title, at)) {
            if (wordStart < 0)
                wordStart = at;
        } else if (wordStart >= 0) {
            p.titleWords.append({wordStart, at});
            wordStart = -1;
        }
        at = next;
    }
    if (wordStart >= 0)
        p.titleWords.append({wordStart, title.size()});
}

void findKeywords(Prepared& p, qsizetype start, qsizetype end)
{
    const QStringView s(p.searched);
    for (qsizetype at = start; at < end;) {
        if (s[at] == u' ') {
            ++at;
            continue;
        }
        qsizetype stop = at;
        while (stop < end && s[stop] != u' ')
            ++stop;
        p.keywordWords.append({at, stop});
        at = stop;
    }
}

// Whether `q` appears in `text` at `at`; the first unit alone turns most places away.
bool startsAt(QStringView text, qsizetype at, QStringView q)
{
    const qsizetype n = q.size();
    return at + n <= text.size()
        && (n == 0
            || (text[at] == q[0] && std::equal(q.begin() + 1, q.end(), text.begin() + at + 1)));
}

// Whether `q` begins the span and ends on a character boundary inside it.
bool spanStartsWith(const Prepared& e, const Prepared::Span& span, QStringView q, qsizetype end)
{
    const qsizetype n = q.size();
    return span.end - span.start >= n && startsAt(e.searched, span.start, q)
        && (span.end - span.start == n || boundary(e, span.start + n, end));
}

bool isSimpleSubsequence(QStringView needle, QStringView haystack)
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

// The query's characters, in order, each equal to one of the title's characters.
bool isTitleSubsequence(const Query& query, const Prepared& e)
{
    const QStringView q(query.text), title = e.title();
    const qsizetype count = query.simple ? q.size() : query.characterEnds.size();
    qsizetype from = 0, wantedStart = 0;
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype wantedEnd = query.simple ? k + 1 : query.characterEnds.at(k);
        const QStringView wanted = q.sliced(wantedStart, wantedEnd - wantedStart);
        wantedStart = wantedEnd;
        bool found = false;
        while (!found && from < title.size()) {
            qsizetype next = from + 1;
            while (!boundary(e, next, e.titleSize))
                ++next;
            found = title.sliced(from, next - from) == wanted;
            from = next;
        }
        if (!found)
            return false;
    }
    return true;
}

} // namespace

bool isSimple(QStringView text)
{
    // Below U+0300 no character combines with its neighbour, except CR before LF.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300 && c != u'\r'; });
}

QString prepareQuery(const QString& query)
{
    qsizetype from = 0, to = query.size();
    // Spaces of every kind and tabs; a line end is part of the query.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (from < to && blank(query.at(from)))
        ++from;
    while (to > from && blank(query.at(to - 1)))
        --to;
    return folded(query.mid(from, to - from));
}

Prepared prepare(const CommandItem& item)
{
    Prepared p;
    // Lower-casing maps no character to more than one unless the result leaves the simple range,
    // so when the joined text stays simple the parts keep their lengths and need no NFC.
    QString joined;
    joined.reserve(item.title.size() + item.keywords.size() + item.subtitle.size() + 2);
    joined.append(item.title).append(u' ').append(item.keywords).append(u' ').append(item.subtitle);
    joined = std::move(joined).toLower();
    qsizetype keywordsEnd = 0;
    if (isSimple(joined)) {
        p.searched = std::move(joined);
        p.titleSize = item.title.size();
        keywordsEnd = p.titleSize + 1 + item.keywords.size();
    } else {
        const QString title = folded(item.title), keywords = folded(item.keywords);
        p.searched = title + u' ' + keywords + u' ' + folded(item.subtitle);
        p.titleSize = title.size();
        keywordsEnd = p.titleSize + 1 + keywords.size();
        if (!isSimple(p.searched))
            p.boundaries = boundariesOf(p.searched);
        p.titleSimple = isSimple(title);
    }
    p.mask = maskOf(p.searched);
    p.titleMask = maskOf(p.title());
    findTitleWords(p);
    findKeywords(p, p.titleSize + 1, keywordsEnd);
    for (const Prepared::Span& word : p.titleWords)
        p.titleWordStarts |= quint64(1) << maskBit(p.searched.at(word.start).unicode());
    for (const Prepared::Span& word : p.keywordWords)
        p.keywordStarts |= quint64(1) << maskBit(p.searched.at(word.start).unicode());
    return p;
}

const QList<Prepared>& PreparedCache::prepare(const QList<CommandItem>& catalog)
{
    // Between two keystrokes the catalogue rarely changes at all; then its texts serve as they
    // are, without moving a row.
    if (catalog.size() == m_keys.size()) {
        qsizetype i = 0;
        while (i < catalog.size() && m_keys.at(i).matches(catalog.at(i)))
            ++i;
        if (i == catalog.size())
            return m_prepared;
    }
    QList<Key> keys;
    QList<Prepared> prepared;
    keys.reserve(catalog.size());
    prepared.reserve(catalog.size());
    // Rows mostly stay where they were; a row that moved is found by its id.
    QHash<QString, qsizetype> moved;
    for (qsizetype i = 0; i < catalog.size(); ++i) {
        const CommandItem& item = catalog.at(i);
        qsizetype old = i < m_keys.size() && m_keys.at(i).id == item.id ? i : -1;
        if (old < 0 && !m_keys.isEmpty()) {
            if (moved.isEmpty())
                for (qsizetype k = m_keys.size() - 1; k >= 0; --k)
                    moved.insert(m_keys.at(k).id, k);
            old = moved.value(item.id, -1);
        }
        // An entry taken once is left empty, so a second row with the same id prepares its own.
        if (old >= 0 && m_keys.at(old).matches(item)) {
            prepared << std::move(m_prepared[old]);
            m_keys[old].taken = true;
        } else {
            prepared << CommandRanking::prepare(item);
        }
        keys << Key{item.id, item.title, item.keywords, item.subtitle, false};
    }
    m_keys = std::move(keys);
    m_prepared = std::move(prepared);
    return m_prepared;
}

Query query(const QString& prepared)
{
    Query q;
    q.text = prepared;
    q.mask = maskOf(prepared);
    q.simple = isSimple(prepared);
    if (!q.simple) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, prepared);
        for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary())
            q.characterEnds << at;
    }
    q.oneCharacter = prepared.size() < 2 || (!q.simple && q.characterEnds.size() < 2);
    return q;
}

bool isSubsequence(const QString& needle, const QString& haystack)
{
    if (isSimple(needle) && isSimple(haystack))
        return isSimpleSubsequence(needle, haystack);
    Prepared title;
    title.searched = haystack;
    title.titleSize = haystack.size();
    title.boundaries = boundariesOf(haystack);
    title.titleSimple = false;
    return isTitleSubsequence(query(needle), title);
}

int matchScore(const Query& query, const Prepared& e)
{
    // Every way of matching needs each of the query's units somewhere in the entry.
    if (query.mask & ~e.mask)
        return 0;
    const QStringView q(query.text), title = e.title(), s(e.searched);
    const qsizetype n = q.size(), size = s.size();
    if (startsAt(title, 0, q) && boundary(e, n, e.titleSize))
        return n == title.size() ? 100 : 80;
    const quint64 first = quint64(1) << maskBit(q[0].unicode());
    if (e.titleWordStarts & first)
        for (const Prepared::Span& word : e.titleWords)
            if (spanStartsWith(e, word, q, e.titleSize))
                return 60;
    if (e.keywordStarts & first)
        for (const Prepared::Span& word : e.keywordWords)
            if (spanStartsWith(e, word, q, size))
                return 45;
    for (qsizetype at = s.indexOf(q[0]); at >= 0 && at + n <= size; at = s.indexOf(q[0], at + 1))
        if (startsAt(s, at, q) && boundary(e, at, size) && boundary(e, at + n, size))
            return 30;
    if (query.oneCharacter || (query.mask & ~e.titleMask))
        return 0;
    // Matching characters in order needs their units in order first.
    if (!isSimpleSubsequence(q, title))
        return 0;
    if (query.simple && e.titleSimple)
        return 15;
    return isTitleSubsequence(query, e) ? 15 : 0;
}

int matchScore(const QString& q, const Prepared& entry) { return matchScore(query(q), entry); }

int score(const QString& q, const CommandItem& item, const Prepared& entry)
{
    const int match = matchScore(q, entry);
    return match == 0 ? 0 : match + CommandItem::groupBonus(item.group);
}

int score(const QString& q, const CommandItem& item) { return score(q, item, prepare(item)); }

Usage usageFromJson(const QJsonObject& stored)
{
    // An entry that isn't a list of numbers is skipped on its own; the others are kept.
    Usage usage;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const QJsonArray array = it.value().toArray();
        const bool numbers = it.value().isArray()
            && std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isDouble(); });
        if (!numbers) {
            Log::limited(QStringLiteral("command-usage"),
                         QStringLiteral("command usage: skipped the entry for \"%1\", which can't be read").arg(it.key()));
            continue;
        }
        QList<double> values;
        for (const QJsonValue& v : array)
            values << v.toDouble();
        usage.insert(it.key(), values);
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
    std::vector<Scored> kept;
    const bool empty = q.isEmpty();
    const Query typed = query(q);
    for (qsizetype i = 0; i < catalog.size(); ++i) {
        const CommandItem& item = catalog.at(i);
        double base = 1;
        if (empty) {
            if (item.group != CommandItem::Group::Tab && item.group != CommandItem::Group::Action)
                continue;
        } else {
            const int match = matchScore(typed, prepared.at(i));
            if (match == 0)
                continue;
            base = match + CommandItem::groupBonus(item.group);
        }
        const double b = usage.isEmpty() ? 0 : boost(usage, item.id, nowSeconds);
        kept.push_back({i, base + b, b});
    }
    // Ties keep catalogue order: with the index as the last key the order is total, so sorting
    // only the head gives what a stable sort of everything would.
    const auto before = [](const Scored& a, const Scored& b) {
        return a.total > b.total || (a.total == b.total && a.index < b.index);
    };
    const auto limit = std::min(kept.size(), size_t(empty ? emptyCandidates : queryLimit));
    std::partial_sort(kept.begin(), kept.begin() + qsizetype(limit), kept.end(), before);
    kept.resize(limit);
    QList<CommandItem> out;
    out.reserve(qsizetype(limit));
    for (const Scored& s : kept) {
        if (empty && (s.boost <= 0 || out.size() == emptyLimit))
            continue;
        out << catalog.at(s.index);
    }
    return out;
}

} // namespace CommandRanking
