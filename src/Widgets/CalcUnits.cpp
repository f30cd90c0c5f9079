/*
 * Looks up units by alias and converts between them by way of the base unit of their dimension.
 * The groups are flattened into one hash at the first lookup, and after that it is only read, so
 * lookups from several threads need no lock. find() hands out copies of the entries, and convert()
 * works on those alone. It doesn't compare dimensions: the caller must do so first, as
 * Calc::units() does.
 */
#include "Widgets/CalcUnits.h"

#include <QHash>

namespace CalcUnits {
namespace {

using D = Dimension;

QHash<QString, Unit> makeTable()
{
    // Lets several spellings share one unit; each spelling becomes its own key in the hash.
    struct Group {
        std::initializer_list<const char*> aliases;
        Unit unit;
    };
    // Factors to the base unit of each dimension (metre, kilogram, kelvin, litre, metre per
    // second, byte, square metre, second); United States measures for the kitchen units,
    // decimal multiples for storage.
    const Group groups[] = {
        {{"km", "kilometer", "kilometers"}, {D::Length, 1000}},
        {{"m", "meter", "meters", "metre"}, {D::Length, 1}},
        {{"cm"}, {D::Length, 0.01}},
        {{"mm"}, {D::Length, 0.001}},
        {{"mi", "mile", "miles"}, {D::Length, 1609.344}},
        {{"ft", "foot", "feet"}, {D::Length, 0.3048}},
        {{"in", "inch", "inches"}, {D::Length, 0.0254}},
        {{"yd", "yards"}, {D::Length, 0.9144}},
        {{"kg", "kgs", "kilo"}, {D::Mass, 1}},
        {{"g", "grams"}, {D::Mass, 0.001}},
        {{"lb", "lbs", "pound", "pounds"}, {D::Mass, 0.45359237}},
        {{"oz", "ounce", "ounces"}, {D::Mass, 0.028349523125}},
        {{"st", "stone"}, {D::Mass, 6.35029318}},
        {{"c", "°c", "celsius"}, {D::Temperature, 1, 273.15}},
        {{"f", "°f", "fahrenheit"}, {D::Temperature, 5.0 / 9.0, 459.67 * 5.0 / 9.0}},
        {{"k", "kelvin"}, {D::Temperature, 1}},
        {{"l", "liter", "liters", "litre"}, {D::Volume, 1}},
        {{"ml"}, {D::Volume, 0.001}},
        {{"gal", "gallon", "gallons"}, {D::Volume, 3.785411784}},
        {{"cup", "cups"}, {D::Volume, 0.2365882365}},
        {{"tbsp"}, {D::Volume, 0.01478676478125}},
        {{"tsp"}, {D::Volume, 0.00492892159375}},
        {{"floz"}, {D::Volume, 0.0295735295625}},
        {{"kmh", "km/h"}, {D::Speed, 1 / 3.6}},
        {{"mph"}, {D::Speed, 0.44704}},
        {{"m/s"}, {D::Speed, 1}},
        {{"kb"}, {D::Storage, 1e3}},
        {{"mb"}, {D::Storage, 1e6}},
        {{"gb"}, {D::Storage, 1e9}},
        {{"tb"}, {D::Storage, 1e12}},
        {{"sqm"}, {D::Area, 1}},
        {{"sqft"}, {D::Area, 0.09290304}},
        {{"acre", "acres"}, {D::Area, 4046.8564224}},
        {{"ha"}, {D::Area, 10000}},
        {{"min", "mins", "minutes"}, {D::Duration, 60}},
        {{"h", "hr", "hours"}, {D::Duration, 3600}},
        {{"s", "sec"}, {D::Duration, 1}},
    };
    // An alias must be unique across all dimensions, since a second insert replaces the first
    // without notice. Write new ones in lower case, because Calc lower-cases the line before it
    // looks them up. The names are read as UTF-8 for the sake of "°c" and "°f".
    QHash<QString, Unit> table;
    for (const Group& g : groups)
        for (const char* alias : g.aliases)
            table.insert(QString::fromUtf8(alias), g.unit);
    return table;
}

const QHash<QString, Unit>& table()
{
    static const QHash<QString, Unit> units = makeTable(); // built once, thread-safely
    return units;
}

} // namespace

std::optional<Unit> find(const QString& alias)
{
    // The match is exact, so "KM" isn't found.
    const auto it = table().constFind(alias);
    if (it == table().constEnd())
        return std::nullopt;
    return *it;
}

int aliasCount() { return int(table().size()); }

double convert(double value, const Unit& from, const Unit& to)
{
    // For 100 °f to °c: 100 × 5/9 + 255.372 = 310.928 kelvin, then (310.928 - 273.15) / 1 =
    // 37.778. The offset is in kelvin, so it is added after scaling and taken off before dividing.
    const double base = value * from.factor + from.offset;
    return (base - to.offset) / to.factor;
}

} // namespace CalcUnits
