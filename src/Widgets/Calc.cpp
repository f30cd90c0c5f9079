/*
 * Turns one typed line into an answer by trying three readers in turn: the percent forms, a unit
 * conversion, then an arithmetic expression. The first one to return a value wins, and a reader
 * that doesn't recognise the line returns nothing so that the next can try. The patterns only find
 * the pieces of a line; readDecimal() decides whether a piece really is a number. The compiled
 * patterns are the only state kept between calls, one set per thread.
 */
#include "Widgets/Calc.h"

#include "Support/Fmt.h"
#include "Widgets/CalcUnits.h"
#include "Widgets/Expr.h"

#include <QRegularExpression>

#include <cmath>

namespace Calc {
namespace {

// Compiled once per thread: a QRegularExpression may only be shared between threads once it has
// been compiled, and compiling on every keystroke would dominate the answer's cost.
const QRegularExpression& pattern(int which)
{
    // The position in this list is the `which` that percent() (0 to 2) and units() (3) pass, so
    // reordering it means changing those calls. Both ends are anchored: a line with extra text
    // matches none of them.
    static constexpr const char16_t* sources[] = {
        u"^([\\d.]+)\\s*%\\s*of\\s*([\\d.]+)$",
        u"^([\\d.]+)\\s*([+-])\\s*([\\d.]+)\\s*%$",
        u"^([\\d.]+)\\s+is\\s+what\\s*%\\s*of\\s+([\\d.]+)$",
        u"^(-?[\\d.,]+)\\s*([a-z°/]+)\\s+(?:to|in|=|→|as)\\s+([a-z°/]+)$",
    };
    thread_local const std::array<QRegularExpression, 4> compiled = [] {
        std::array<QRegularExpression, 4> res;
        for (size_t i = 0; i < res.size(); ++i) {
            res[i] = QRegularExpression(QString::fromUtf16(sources[i]),
                                        QRegularExpression::UseUnicodePropertiesOption);
            // Compiles the pattern now rather than at its first match.
            res[i].optimize();
        }
        return res;
    }();
    return compiled[size_t(which)];
}

// The texts of the capture groups that took part in the first match, in group order.
std::optional<QStringList> match(const QString& text, int which)
{
    const QRegularExpression& re = pattern(which);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QStringList groups;
    for (int i = 1; i <= re.captureCount(); ++i)
        if (m.capturedStart(i) >= 0)
            groups << m.captured(i);
    return groups;
}

bool isHorizontalSpace(QChar c)
{
    // Line breaks don't count, unlike in QString::trimmed(). The no-break space does, as it is in
    // the same Unicode category as the plain space.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedHorizontal(const QString& s)
{
    qsizetype start = 0, end = s.size();
    while (start < end && isHorizontalSpace(s[start]))
        ++start;
    while (end > start && isHorizontalSpace(s[end - 1]))
        --end;
    return s.mid(start, end - start);
}

} // namespace

QString scaled(double value, int small)
{
    // The magnitude decides, so -1500 is limited to 2 fraction digits just as 1500 is.
    return Fmt::number(value, std::fabs(value) >= 1000 ? 2 : small);
}

std::optional<double> readDecimal(QStringView text, bool allowSign)
{
    qsizetype i = 0;
    if (allowSign && text.startsWith(u'-'))
        i = 1;
    int digits = 0, points = 0;
    for (qsizetype j = i; j < text.size(); ++j) {
        const QChar c = text[j];
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.')
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0 || points > 1)
        return std::nullopt;
    bool ok = false;
    QString plain = text.toString();
    if (plain.endsWith(u'.'))
        plain.chop(1);
    const double v = plain.toDouble(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

std::optional<QString> percent(const QString& text)
{
    // "15% of 80" gives 15 × 80 / 100 = 12.
    if (const auto g = match(text, 0); g && g->size() == 2) {
        const auto a = readDecimal(g->first()), b = readDecimal(g->last());
        if (a && b)
            return scaled(*a * *b / 100);
    }
    if (const auto g = match(text, 1); g && g->size() == 3) {
        const auto a = readDecimal(g->first()), b = readDecimal(g->last());
        if (a && b) {
            // The sign goes into the divisor: "80 + 15%" is 80 × (15 / 100 + 1) = 92, and "80 -
            // 15%" is 80 × (15 / -100 + 1) = 68.
            const double sign = g->at(1) == u"+" ? 100 : -100;
            return scaled(*a * (*b / sign + 1));
        }
    }
    if (const auto g = match(text, 2); g && g->size() == 2) {
        const auto a = readDecimal(g->first()), b = readDecimal(g->last());
        // "20 is what % of 80" gives 25%. A zero divisor gets no answer here.
        if (a && b && *b != 0)
            return Fmt::number(*a / *b * 100, 2) + u'%';
    }
    return std::nullopt;
}

std::optional<QString> units(const QString& text)
{
    const auto g = match(text, 3);
    if (!g || g->size() != 3)
        return std::nullopt;
    // Commas are dropped as digit grouping, so "1,000" reads as 1000. This is the one caller that
    // allows a minus, which temperatures need.
    const auto amount = readDecimal(QString(g->at(0)).remove(u','), true);
    const auto from = CalcUnits::find(g->at(1));
    const auto to = CalcUnits::find(g->at(2));
    if (!amount || !from || !to || from->dimension != to->dimension)
        return std::nullopt;
    const double value = CalcUnits::convert(*amount, *from, *to);
    // The unit is repeated as the line named it, after lower-casing: "10 km to miles" gives
    // "6.2137 miles".
    return scaled(value, 4) + u' ' + g->at(2);
}

std::optional<QString> answer(const QString& input)
{
    const QString text = trimmedHorizontal(input.toLower());
    if (auto p = percent(text))
        return p;
    if (auto u = units(text))
        return u;
    // Infinity and NaN count as no answer.
    const auto value = Expr::evaluate(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    const QString out = scaled(*value);
    return out.isEmpty() ? std::nullopt : std::optional(out);
}

} // namespace Calc
