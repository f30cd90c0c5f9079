/*
 * Checks the two halves of currency conversion: reading a typed line into an amount and two codes,
 * and turning those into an answer with a rate fetched over HTTP. The parsing tests need no
 * network. The others put an address in HALVANE_RATES_URL, then run the conversion and compare the
 * finished text, so the variable has to be set before the conversion starts. It stays set from one
 * test to the next, which is why each of these tests sets its own.
 */
#include "Settle.h"
#include "TestHome.h"

#include "Widgets/Currency.h"
#include "Widgets/RateServer.h"

namespace {

// Makes the asynchronous conversion look like a plain call: the event loop runs until the callback
// has stored the answer. An answer that never comes leaves the string empty, so the caller's
// comparison fails as well.
QString convert(double amount, const QString& from, const QString& to, int timeoutMs = 5000)
{
    QObject context;
    QString answer;
    bool done = false;
    CurrencyConversion::start(
        amount, from, to, &context, [&](const QString& a) { answer = a; done = true; }, timeoutMs);
    // The macro returns from its function without a value when it fails, which a function
    // returning QString can't do, so it sits in a lambda called on the spot. Its ten seconds
    // outlast the default timeout, so a conversion that gives up by itself is still heard.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
    return answer;
}

} // namespace

class TestCurrency : public QObject {
    Q_OBJECT

private slots:
    // Answers are compared with their grouping commas and decimal points, as in "1,662.36 INR", so
    // the machine's own locale must not decide the format.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void query_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount"); // -1: not a query
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("plain") << "100 usd to eur" << 100.0 << "USD"
                               << "EUR";
        QTest::newRow("in") << "100 USD in eur" << 100.0 << "USD"
                            << "EUR";
        QTest::newRow("no space") << "100usd to eur" << 100.0 << "USD"
                                  << "EUR";
        QTest::newRow("arrow") << "100 usd → eur" << 100.0 << "USD"
                               << "EUR";
        // Spaces at either end are ignored and the comma is dropped from the amount, giving
        // 1000.5.
        QTest::newRow("grouping") << " 1,000.50 gbp = inr " << 1000.5 << "GBP"
                                  << "INR";
        // Codes are read in either case, but the connecting word only in lower case.
        QTest::newRow("upper connector") << "100 USD TO EUR" << -1.0 << ""
                                         << "";
        QTest::newRow("arrow glued") << "100 usd→eur" << -1.0 << ""
                                     << "";
        QTest::newRow("as") << "100 usd as eur" << -1.0 << ""
                            << "";
        QTest::newRow("sign") << "-5 usd to eur" << -1.0 << ""
                              << "";
        QTest::newRow("no amount") << "usd to eur" << -1.0 << ""
                                   << "";
        QTest::newRow("unknown code") << "100 abc to eur" << -1.0 << ""
                                      << "";
        QTest::newRow("outside the set") << "100 usd to xau" << -1.0 << ""
                                         << "";
        QTest::newRow("two points") << "1.2.3 usd to eur" << -1.0 << ""
                                    << "";
        QTest::newRow("no-break spaces") << QString::fromUtf8("100\u00a0usd\u00a0to eur") << 100.0 << "USD"
                                         << "EUR";
    }

    void query()
    {
        QFETCH(QString, text);
        QFETCH(double, amount);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const auto q = Currency::currencyQuery(text);
        // The -1 of the rejected rows is below zero, so for them no query is expected; their empty
        // codes are never compared.
        QCOMPARE(q.has_value(), amount >= 0);
        if (q)
            QCOMPARE(*q, (Currency::Query{amount, from, to}));
    }

    void supportedCodes() { QCOMPARE(Currency::supported().size(), 31); }

    void sameCodeNeedsNoRequest()
    {
        qputenv("HALVANE_RATES_URL", "http://127.0.0.1:1"); // nothing listens there
        // A request to that address would end in "Rates unavailable", so getting the amount back
        // shows that none was needed.
        QCOMPARE(convert(20, "USD", "USD"), QStringLiteral("20 USD"));
        QCOMPARE(convert(1500, "EUR", "EUR"), QStringLiteral("1,500 EUR"));
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected");
        QTest::newRow("good") << QByteArray(R"({"amount":1,"base":"USD","rates":{"EUR":0.925}})") << 200 << 100.0 << "EUR"
                              << "92.5 EUR";
        // 20 × 83.118 is 1662.36, shown with a grouping comma and two decimals.
        QTest::newRow("two digits") << QByteArray(R"({"rates":{"INR":83.1180}})") << 200 << 20.0 << "INR"
                                    << "1,662.36 INR";
        QTest::newRow("missing rate") << QByteArray(R"({"rates":{"GBP":0.8}})") << 200 << 1.0 << "EUR"
                                      << "Rates unavailable";
        QTest::newRow("string rate") << QByteArray(R"({"rates":{"EUR":"0.9"}})") << 200 << 1.0 << "EUR"
                                     << "Rates unavailable";
        // One bad entry spoils the whole reply, even though the rate asked for is a good number.
        QTest::newRow("other rate not a number") << QByteArray(R"({"rates":{"EUR":0.9,"GBP":null}})") << 200 << 1.0 << "EUR"
                                                 << "Rates unavailable";
        QTest::newRow("no rates") << QByteArray(R"({"message":"not found"})") << 404 << 1.0 << "EUR"
                                  << "Rates unavailable";
        QTest::newRow("not json") << QByteArray("<html>busy</html>") << 200 << 1.0 << "EUR"
                                  << "Rates unavailable";
        QTest::newRow("array") << QByteArray("[1,2]") << 200 << 1.0 << "EUR"
                               << "Rates unavailable";
        // Only the body counts: 3 × 2 gives 6 despite the 500. The 404 row above therefore fails
        // for its missing rates, not for its status.
        QTest::newRow("status ignored") << QByteArray(R"({"rates":{"EUR":2}})") << 500 << 3.0 << "EUR"
                                        << "6 EUR";
    }

    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(double, amount);
        QFETCH(QString, to);
        QFETCH(QString, expected);
        RateServer server;
        server.body = body;
        server.status = status;
        qputenv("HALVANE_RATES_URL", server.url().toUtf8());
        QCOMPARE(convert(amount, "USD", to), expected);
        // Comparing the whole list also proves that one conversion sends exactly one request.
        QCOMPARE(server.requests, QByteArrayList({"GET /v1/latest?base=USD&symbols=" + to.toLatin1() + " HTTP/1.1"}));
    }

    void refusedAndStalled()
    {
        // Listening and closing again yields a port number that was free a moment ago, so
        // connecting to it is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        qputenv("HALVANE_RATES_URL", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());
        QCOMPARE(convert(1, "USD", "EUR"), QStringLiteral("Rates unavailable"));

        RateServer server;
        server.stall = true;
        qputenv("HALVANE_RATES_URL", server.url().toUtf8());
        // The server accepts but doesn't answer, so only the timeout can end this one; 300 ms
        // keeps the test short.
        QCOMPARE(convert(1, "USD", "EUR", 300), QStringLiteral("Rates unavailable"));
    }

    void aCancelledConversionsLateAnswerIsDropped()
    {
        RateServer server;
        server.body = R"({"rates":{"EUR":0.5}})";
        qputenv("HALVANE_RATES_URL", server.url().toUtf8());
        QObject context;
        QStringList answers;
        // Both conversions share one callback list and one context. A leaked first answer would
        // read "first 0.5 EUR", while the second gives 4 × 0.5 = 2.
        auto* first = CurrencyConversion::start(1, "USD", "EUR", &context, [&](const QString& a) { answers << "first " + a; });
        first->cancel();
        CurrencyConversion::start(4, "USD", "EUR", &context, [&](const QString& a) { answers << "second " + a; });
        QTRY_COMPARE(answers, QStringList({"second 2 EUR"}));
        Settle::nothingFollows(100); // what must not come: the cancelled one's answer
        QCOMPARE(answers, QStringList({"second 2 EUR"}));

        // A context that goes away takes its conversion with it.
        auto* gone = new QObject;
        CurrencyConversion::start(1, "USD", "EUR", gone, [&](const QString& a) { answers << "gone " + a; });
        // Deleted before the event loop runs again, so the reply can't have been delivered yet.
        delete gone;
        Settle::nothingFollows(200); // what must not come: an answer to the context gone
        QCOMPARE(answers.size(), 1);
    }
};

HALVANE_TEST_MAIN(TestCurrency)
#include "tst_currency.moc"
