#pragma once

#include <QString>

#include <optional>

// The 76 unit aliases the calculator converts between, each a linear map to its dimension's
// base unit: base = value × factor + offset (the offset only for temperatures).
namespace CalcUnits {

enum class Dimension { Length,
                       Mass,
                       Temperature,
                       Volume,
                       Speed,
                       Storage,
                       Area,
                       Duration };

struct Unit {
    Dimension dimension;
    double factor;
    double offset = 0;
};

std::optional<Unit> find(const QString& alias);

int aliasCount();

double convert(double value, const Unit& from, const Unit& to);

} // namespace CalcUnits
