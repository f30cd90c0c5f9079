/*
 * Builds the findings a widget check reports and the small texts that go into them. Issue's
 * factories take ownership of an optional fix, and toJson writes one finding out. symbolKnown
 * decides whether an icon name exists: it asks the lookup set by setSymbolLookup and otherwise the
 * set of names read from the bundled symbol list. Both are kept in function-local statics, so a
 * new lookup affects later calls only.
 */
#include "CLI/WidgetValidator.h"

#include <QFile>
#include <QLocale>
#include <QSet>

#include <cmath>

Issue Issue::error(const QString& at, const QString& problem, std::optional<QString> fix)
{
    return {Severity::error, at, problem, std::move(fix)};
}

Issue Issue::warning(const QString& at, const QString& problem, std::optional<QString> fix)
{
    return {Severity::warning, at, problem, std::move(fix)};
}

QString Issue::rawSeverity(Severity severity)
{
    return severity == Severity::error ? QStringLiteral("error") : QStringLiteral("warning");
}

QJsonObject Issue::toJson() const
{
    QJsonObject object{{QStringLiteral("severity"), rawSeverity(severity)},
                       {QStringLiteral("at"), at},
                       {QStringLiteral("problem"), problem}};
    if (fix)
        object.insert(QStringLiteral("fix"), *fix);
    return object;
}

namespace Validator {

namespace {

SymbolLookup& installedLookup()
{
    static SymbolLookup lookup;
    return lookup;
}

// The names of the bundled symbol table, read without the icon renderer so that the plain
// `brask` commands never map the graphics libraries.
bool inSymbolTable(const QString& name)
{
    // Filled on the first call and kept. If the list can't be opened, the empty set is kept too
    // and no name matches.
    static const QSet<QString> names = [] {
        QSet<QString> out;
        QFile file(QStringLiteral(":/symbols/symbols.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QByteArray line = raw.trimmed();
            // Names with a leading "_" are the views' own (the generic glyph, file icons).
            if (!line.isEmpty() && !line.startsWith('#') && !line.startsWith('_'))
                out.insert(QString::fromUtf8(line.simplified().split(' ').first()));
        }
        return out;
    }();
    return names.contains(name);
}

} // namespace

void setSymbolLookup(SymbolLookup lookup) { installedLookup() = std::move(lookup); }

bool symbolKnown(const QString& name)
{
    const SymbolLookup& lookup = installedLookup();
    // An empty lookup tests false, so installing one goes back to the bundled names.
    return lookup ? lookup(name) : inSymbolTable(name);
}

QString jsonError(const QJsonParseError& error)
{
    return QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset);
}

QString numberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    const double magnitude = std::fabs(value);
    // Whole values end here: 150 becomes "150" and then "150.0". Zero does too, so it never
    // reaches the exponent case below, which turns 0.00001 into "1e-05".
    if (value == std::trunc(value) && magnitude < 1e16)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    if (magnitude >= 1e16 || magnitude < 1e-4)
        return QString::number(value, 'e', QLocale::FloatingPointShortest);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace Validator
