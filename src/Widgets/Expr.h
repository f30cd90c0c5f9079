#pragma once

#include <QString>

#include <optional>
#include <string>

// A recursive-descent evaluator of one arithmetic line: + - * / % ^, unary signs, parentheses,
// the constants pi and e, and sqrt, sin, cos, tan, log, ln, abs applied to a parenthesised
// argument. No implicit multiplication; anything left over is an error.
class Expr final {
public:
    static std::optional<double> evaluate(const QString& text);

private:
    explicit Expr(std::u32string chars)
        : m_chars(std::move(chars))
    {
    }

    std::optional<double> expression();
    std::optional<double> term();
    std::optional<double> power();
    std::optional<double> unary();
    std::optional<double> primary();

    bool atEnd() const { return m_pos >= m_chars.size(); }
    char32_t peek() const { return atEnd() ? 0 : m_chars[m_pos]; }
    bool take(char32_t c);

    std::u32string m_chars;
    size_t m_pos = 0;
};
