// The parser of currency lines, apart from the conversion: `brask _test-calc` reads lines
// without linking the network.
#include "Widgets/Currency.h"

#include "Widgets/Calc.h"

#include <QRegularExpression>

namespace Currency {

// The codes are upper case and the lookup is exact, so callers convert theirs first, as
// currencyQuery() does.
const QStringList& supported()
{
    static const QStringList codes = {"USD", "EUR", "GBP", "INR", "JPY", "CNY", "AUD", "CAD", "CHF", "SEK", "NOK",
                                      "DKK", "SGD", "HKD", "NZD", "KRW", "BRL", "MXN", "ZAR", "TRY", "PLN", "THB",
                                      "IDR", "MYR", "PHP", "CZK", "HUF", "ILS", "RON", "ISK", "BGN"};
    return codes;
}

std::optional<Query> currencyQuery(const QString& text)
{
    // One compiled pattern per thread, so threads share none. The blank before the connecting word
    // or sign is required, the one after the amount isn't: "100usd = eur" matches, "100 usd=eur"
    // doesn't.
    thread_local const QRegularExpression pattern(
        QStringLiteral("^\\s*([\\d.,]+)\\s*([A-Za-z]{3})\\s+(?:to|in|=|→)\\s*([A-Za-z]{3})\\s*$"),
        QRegularExpression::UseUnicodePropertiesOption); // no-break spaces are blanks too
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch() || m.lastCapturedIndex() != 3)
        return std::nullopt;
    // Commas only group digits and are dropped: "1,000 usd to eur" gives 1000, USD and EUR. The
    // pattern lets through any mix of digits, dots and commas, so readDecimal() decides whether it
    // is a number.
    const auto amount = Calc::readDecimal(QString(m.captured(1)).remove(u','));
    const QString from = m.captured(2).toUpper(), to = m.captured(3).toUpper();
    if (!amount || !supported().contains(from) || !supported().contains(to))
        return std::nullopt;
    return Query{*amount, from, to};
}

} // namespace Currency
