/*
 * Converts an amount between currencies by asking a web service for the rate and passing one
 * answer text to a callback. start() creates the conversion and either answers at once for equal
 * currencies or sends the request; both ways end in finish(), which calls back and schedules the
 * object's deletion. The m_cancelled flag is shared by cancel() and finish() and keeps the
 * callback from running after either of them.
 */
#include "Widgets/Currency.h"

#include "Support/Fmt.h"
#include "Widgets/Calc.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

namespace Currency {

// The variable is read on each call, and an empty value counts as unset. request() appends a path
// that starts with a slash, so the base is given without one at its end.
QString baseUrl()
{
    const QString env = qEnvironmentVariable("HALVANE_RATES_URL");
    return env.isEmpty() ? QStringLiteral("https://api.frankfurter.dev") : env;
}

} // namespace Currency

namespace {

// amount × the target's rate, or nothing when the body isn't the expected object.
std::optional<QString> answerFrom(const QByteArray& body, double amount, const QString& to)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject() || !doc.object().value(u"rates").isObject())
        return std::nullopt;
    const QJsonObject rates = doc.object().value(u"rates").toObject();
    for (auto it = rates.begin(); it != rates.end(); ++it)
        if (!it.value().isDouble())
            return std::nullopt;
    if (!rates.contains(to))
        return std::nullopt;
    return Fmt::number(amount * rates.value(to).toDouble(), 2) + u' ' + to;
}

} // namespace

CurrencyConversion::CurrencyConversion(QObject* context, std::function<void(const QString&)> done)
    : QObject(context)
    , m_done(std::move(done))
{
}

CurrencyConversion* CurrencyConversion::start(double amount, const QString& from, const QString& to,
                                              QObject* context, std::function<void(const QString&)> done,
                                              int timeoutMs)
{
    auto* conversion = new CurrencyConversion(context, std::move(done));
    if (from == to) {
        // The same currency needs no rate; the answer still arrives like any other.
        const QString answer = Calc::scaled(amount) + u' ' + to;
        // Put off to the event loop, so the callback never runs before start() has returned. With
        // the conversion as the timer's context, nothing runs if it is destroyed first.
        QTimer::singleShot(0, conversion, [conversion, answer] { conversion->finish(answer); });
    } else {
        conversion->request(amount, from, to, timeoutMs);
    }
    return conversion;
}

void CurrencyConversion::request(double amount, const QString& from, const QString& to, int timeoutMs)
{
    QUrl url(Currency::baseUrl() + QStringLiteral("/v1/latest"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("base"), from);
    query.addQueryItem(QStringLiteral("symbols"), to);
    url.setQuery(query);
    if (!url.isValid() || url.host().isEmpty()) {
        QTimer::singleShot(0, this, [this] { finish(Currency::unavailable); });
        return;
    }
    auto* network = new QNetworkAccessManager(this);
    QNetworkRequest req(url);
    req.setTransferTimeout(timeoutMs); // a stalled service ends as "Rates unavailable"
    m_reply = network->get(req);
    // A status alone is no success: an error page or a body cut short by the timeout fails in
    // answerFrom() and ends as "Rates unavailable".
    connect(m_reply, &QNetworkReply::finished, this, [this, amount, to] {
        // An answer of the service counts whatever its status: an error answer simply lacks rates.
        const bool ok = m_reply->error() == QNetworkReply::NoError
            || m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        const auto answer = ok ? answerFrom(m_reply->readAll(), amount, to) : std::nullopt;
        m_reply->deleteLater();
        finish(answer.value_or(Currency::unavailable));
    });
}

void CurrencyConversion::cancel()
{
    // Set before abort(), which emits finished at once and so runs finish() from inside this call;
    // the flag is what keeps `done` from being called there.
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
    deleteLater();
}

void CurrencyConversion::finish(const QString& answer)
{
    if (!m_cancelled && m_done)
        m_done(answer);
    m_cancelled = true;
    deleteLater();
}
