#pragma once

#include <QString>

#include <optional>

// The calculator behind the Quick Tools line, the command bar and `brask`: one typed line in,
// the answer out (a percent question, a unit conversion or an arithmetic expression).
// Pure and callable from any thread; currency lines are answered elsewhere.
namespace Calc {

// The answer for a typed line, or nothing when the calculator doesn't understand it.
std::optional<QString> answer(const QString& input);

// The three percent forms, on text already lower-cased and trimmed.
std::optional<QString> percent(const QString& text);

// "<amount> <unit> to|in|=|→|as <unit>", on text already lower-cased and trimmed.
std::optional<QString> units(const QString& text);

// A plain decimal: optional leading minus (when `allowSign`), digits with at most one point,
// at least one digit (".5" and "5." read; "1.2.3" and "" don't).
std::optional<double> readDecimal(QStringView text, bool allowSign = false);

// A number as every calculator answer writes it: at most 2 fraction digits from a magnitude of
// 1000 on, else at most `small`.
QString scaled(double value, int small = 6);

} // namespace Calc
