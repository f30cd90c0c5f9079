#include "CLI/WidgetValidator.h"

#include "Support/Symbols.h"

#include <QLocale>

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

} // namespace

void setSymbolLookup(SymbolLookup lookup) { installedLookup() = std::move(lookup); }

bool symbolKnown(const QString& name)
{
    const SymbolLookup& lookup = installedLookup();
    return lookup ? lookup(name) : Symbols::isKnown(name);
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
    if (value == std::trunc(value) && magnitude < 1e16)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    if (magnitude >= 1e16 || magnitude < 1e-4)
        return QString::number(value, 'e', QLocale::FloatingPointShortest);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace Validator
