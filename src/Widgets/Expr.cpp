/*
 * Works in one pass with no syntax tree: each grammar level calls the next tighter one, expression
 * to term to power to unary to primary, and primary returns to expression inside parentheses. The
 * levels share the position m_pos, which only moves forward, and an empty result at one level is
 * passed up through the rest.
 */
#include "Widgets/Expr.h"

#include "Widgets/Calc.h"

#include <QChar>
#include <QList>

#include <cmath>
#include <numbers>

namespace {

std::optional<double> applyFunction(const QString& name, double x)
{
    if (name == u"sqrt")
        return std::sqrt(x);
    if (name == u"sin")
        return std::sin(x);
    if (name == u"cos")
        return std::cos(x);
    if (name == u"tan")
        return std::tan(x);
    if (name == u"log")
        return std::log10(x);
    if (name == u"ln")
        return std::log(x);
    if (name == u"abs")
        return std::fabs(x);
    return std::nullopt;
}

bool isFunction(const QString& name)
{
    // Probing with 0 keeps the list of names in one place. Even log of 0 counts, since negative
    // infinity is still a value.
    return applyFunction(name, 0).has_value();
}

QString normalised(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        // Commas and blanks vanish, so "1,200 x 3" becomes "1200*3".
        if (c == u'×' || c == u'x')
            s += u'*';
        else if (c == u'÷')
            s += u'/';
        else if (c != u',' && c != u' ')
            s += c;
    }
    return s;
}

bool hasDigitOrPi(const QString& s)
{
    for (const QChar c : s)
        if (c.isDigit())
            return true;
    return s.contains(u"pi");
}

} // namespace

std::optional<double> Expr::evaluate(const QString& text)
{
    const QString s = normalised(text);
    // The constant e doesn't count here, so "e" alone gives no result while "e*1" does.
    if (s.isEmpty() || !hasDigitOrPi(s))
        return std::nullopt;
    const QList<uint> ucs = s.toUcs4();
    Expr e(std::u32string(ucs.begin(), ucs.end()));
    const auto value = e.expression();
    // Leftover characters mean the grammar stopped early: "2pi" reads 2 and leaves "pi", so it is
    // refused.
    if (!value || !e.atEnd())
        return std::nullopt;
    return value;
}

bool Expr::take(char32_t c)
{
    if (peek() != c)
        return false;
    ++m_pos;
    return true;
}

std::optional<double> Expr::expression()
{
    auto left = term();
    // Looping folds from the left: 10-4-3 is 6-3, which is 3.
    while (left && (peek() == U'+' || peek() == U'-')) {
        const char32_t op = m_chars[m_pos++];
        const auto right = term();
        if (!right)
            return std::nullopt;
        left = op == U'+' ? *left + *right : *left - *right;
    }
    return left;
}

std::optional<double> Expr::term()
{
    auto left = power();
    while (left && (peek() == U'*' || peek() == U'/' || peek() == U'%')) {
        const char32_t op = m_chars[m_pos++];
        const auto right = power();
        if (!right)
            return std::nullopt;
        // Dividing by zero isn't refused here, and fmod keeps the sign of the left operand: -7%3
        // is -1.
        if (op == U'*')
            left = *left * *right;
        else if (op == U'/')
            left = *left / *right;
        else
            left = std::fmod(*left, *right);
    }
    return left;
}

std::optional<double> Expr::power()
{
    const auto base = unary();
    if (!base || !take(U'^'))
        return base;
    // Recursing makes powers group from the right: 2^3^2 is 2^9, or 512. The base came from unary,
    // so -2^2 is 4.
    const auto exponent = power();
    if (!exponent)
        return std::nullopt;
    return std::pow(*base, *exponent);
}

std::optional<double> Expr::unary()
{
    if (take(U'-')) {
        const auto v = unary();
        return v ? std::optional(-*v) : std::nullopt;
    }
    if (take(U'+'))
        return unary();
    return primary();
}

std::optional<double> Expr::primary()
{
    if (take(U'(')) {
        const auto v = expression();
        if (!v || !take(U')'))
            return std::nullopt;
        return v;
    }
    QString name;
    // Takes the whole run of letters, so "pie" is one unknown name and not pi followed by e.
    while (!atEnd() && QChar::isLetter(peek()))
        name += QString::fromUcs4(&m_chars[m_pos++], 1);
    if (name.isEmpty()) {
        QString numeral;
        while (!atEnd() && (QChar::isNumber(peek()) || peek() == U'.'))
            numeral += QString::fromUcs4(&m_chars[m_pos++], 1);
        return Calc::readDecimal(numeral);
    }
    if (name == u"pi")
        return std::numbers::pi;
    if (name == u"e")
        return std::numbers::e;
    if (isFunction(name) && peek() == U'(') {
        // The waiting parenthesis sends primary into its first branch, which consumes the argument
        // and its closing parenthesis.
        const auto arg = primary();
        return arg ? applyFunction(name, *arg) : std::nullopt;
    }
    return std::nullopt;
}
