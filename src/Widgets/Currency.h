#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QNetworkReply;

// Currency lines ("100 usd to eur") and their answer at today's exchange rate. The rate comes
// from an exchange-rate service answering GET <base>/v1/latest?base=USD&symbols=EUR with
// {"rates": {"EUR": 0.925}}; HALVANE_RATES_URL replaces the base address (tests point it at a
// local server). Rates are not cached: every conversion asks again.
namespace Currency {

struct Query {
    double amount = 0;
    QString from; // upper case, one of supported()
    QString to;
    bool operator==(const Query&) const = default;
};

// The 31 currencies a line may name.
const QStringList& supported();

// The line as a currency query, or nothing. Pure; callable from any thread.
std::optional<Query> currencyQuery(const QString& text);

QString baseUrl();

inline const QString unavailable = QStringLiteral("Rates unavailable");

} // namespace Currency

// One conversion in flight. It always ends with one answer text (the converted amount or
// "Rates unavailable") handed to `done` on the context's thread, unless it was cancelled or its
// context was destroyed first: then a late answer is dropped.
class CurrencyConversion final : public QObject {
    Q_OBJECT
public:
    // Starts converting; the conversion is a child of `context` and deletes itself when done.
    static CurrencyConversion* start(double amount, const QString& from, const QString& to, QObject* context,
                                     std::function<void(const QString&)> done, int timeoutMs = 10'000);

    void cancel();

private:
    CurrencyConversion(QObject* context, std::function<void(const QString&)> done);
    void request(double amount, const QString& from, const QString& to, int timeoutMs);
    void finish(const QString& answer);

    std::function<void(const QString&)> m_done;
    QPointer<QNetworkReply> m_reply;
    bool m_cancelled = false;
};
