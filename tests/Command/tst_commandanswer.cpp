// The answer row of the command bar: sums at once, currencies through the local rate server.

#include "CommandFixtures.h"
#include "TestHome.h"
#include "Widgets/LaterStore.h"
#include "Widgets/RateServer.h"
#include "Support/Defaults.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

namespace {

// Lists a Later note that a currency query matches, so the answer has a row below it.
class LaterHost : public ModelHost {
public:
    LaterStore notes{Defaults::shared()};
    LaterStore* later() override { return &notes; }
};

} // namespace

class TestCommandAnswer : public QObject {
    Q_OBJECT

    LaterHost m_host;

    std::unique_ptr<CommandStore> makeStore()
    {
        return std::make_unique<CommandStore>(
            Defaults::shared(), [this] { return &m_host; }, [] { return fixedNow(); });
    }

    static void serveRate(RateServer& server, double rate)
    {
        server.body = QStringLiteral("{\"rates\": {\"EUR\": %1}}").arg(rate).toUtf8();
        qputenv("HALVANE_RATES_URL", server.url().toUtf8());
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_host.notes.add("1 usd to eur, as of today", "test");
    }

    void init()
    {
        storeUsage(QJsonValue::Undefined);
        QGuiApplication::clipboard()->setText("before");
    }

    void calculatorAnswers_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("answer"); // "" for none

        QTest::newRow("a plain number is its own answer") << "42"
                                                          << "";
        QTest::newRow("a sum") << "  15% OF 240\t"
                               << "36";
        QTest::newRow("not a sum") << "settings"
                                   << "";
        QTest::newRow("only blanks") << "  "
                                     << "";
    }

    void calculatorAnswers()
    {
        QFETCH(QString, query);
        QFETCH(QString, answer);
        auto store = makeStore();
        store->open(query);
        const CommandItem first = store->results().value(0);
        if (answer.isEmpty()) {
            QVERIFY(!store->answer());
            QVERIFY(first.id != "answer");
            return;
        }
        QCOMPARE(first.id, QString("answer"));
        QCOMPARE(first.title, answer);
        QCOMPARE(first.subtitle, query.trimmed().toLower());
        QVERIFY(first.group == CommandItem::Group::Answer);
    }

    void runningASumCopiesIt()
    {
        auto store = makeStore();
        store->open("15% of 240");
        store->runSelected();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("36"));
        const auto flash = m_host.notch.flashMessage();
        QVERIFY(flash);
        QCOMPARE(flash->text, QString("36"));
        QCOMPARE(flash->detail, QString("Copied"));
    }

    // The placeholder stands in the first row, then the rate replaces it there without moving
    // the highlight; what it copies is the first word without grouping commas.
    void conversionReplacesThePlaceholderInPlace()
    {
        RateServer server;
        serveRate(server, 1234.5);
        auto store = makeStore();
        store->open("1 usd to eur");
        QCOMPARE(store->results().value(0).title, QString("\u2026"));
        const int rows = store->count();
        QCOMPARE(rows, 2);
        store->move(1);
        QSignalSpy reset(store->rows(), &QAbstractItemModel::modelReset);
        QTRY_COMPARE(store->results().value(0).title, QString("1,234.5 EUR"));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(store->count(), rows);
        QCOMPARE(store->selected(), 1);
        QCOMPARE(store->answer()->title, QString("1,234.5 EUR"));

        store->runAt(0);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("1234.5"));
        QCOMPARE(m_host.notch.flashMessage()->text, QString("1,234.5 EUR"));
    }

    void typingDropsAPendingConversion()
    {
        RateServer server;
        server.stall = true;
        serveRate(server, 0.5);
        auto store = makeStore();
        store->open("2 usd to eur");
        QTRY_COMPARE(server.requests.size(), 1);
        // Another refresh of the same text keeps asking the one question: its answer is the one
        // that arrives, and no second question was asked for it (a second one would have aborted
        // the first, and be the one answered).
        store->setQuery("2 usd to eur");
        QCOMPARE(store->results().value(0).title, QString("\u2026"));
        server.answerStalled();
        QTRY_COMPARE(store->results().value(0).title, QString("1 EUR"));
        QCOMPARE(server.connections, 1);
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.dropped, 0);
    }

    void typingOnAbortsAConversion()
    {
        RateServer server;
        server.stall = true;
        serveRate(server, 0.5);
        auto store = makeStore();
        store->open("2 usd to eur");
        QTRY_COMPARE(server.requests.size(), 1);
        store->setQuery("2 usd to eu");
        // The first question is dropped, so its answer, sent now, lands nowhere.
        QTRY_COMPARE(server.dropped, 1);
        server.answerStalled();
        QVERIFY(!store->answer());
        QVERIFY(store->results().isEmpty() || store->results().value(0).id != "answer");
        store->setQuery("3 usd to eur");
        QTRY_COMPARE(store->results().value(0).title, QString("1.5 EUR"));
    }

    void closingCancelsAPendingConversion()
    {
        RateServer server;
        serveRate(server, 2);
        auto store = makeStore();
        store->open("5 usd to eur");
        store->close();
        // An answer to the closed bar's question would land within the rate's reply: watched for.
        (void)QTest::qWaitFor([&] { return store->answer() || !store->results().isEmpty(); }, 200);
        QVERIFY(!store->answer());
        QVERIFY(store->results().isEmpty());
    }

    // Neither the placeholder nor a failed conversion has anything to copy.
    void nothingToCopy_data()
    {
        QTest::addColumn<bool>("ratesDown");
        QTest::newRow("pending") << false;
        QTest::newRow("rates unavailable") << true;
    }

    void nothingToCopy()
    {
        QFETCH(bool, ratesDown);
        RateServer server;
        server.stall = !ratesDown;
        serveRate(server, 1);
        if (ratesDown)
            qputenv("HALVANE_RATES_URL", "http://127.0.0.1:1");
        auto store = makeStore();
        store->open("7 usd to eur");
        if (ratesDown)
            QTRY_COMPARE(store->results().value(0).title, QString("Rates unavailable"));
        const auto flashBefore = m_host.notch.flashMessage();
        store->runAt(0);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        QCOMPARE(m_host.notch.flashMessage(), flashBefore);
    }
};

HALVANE_TEST_GUI_MAIN(TestCommandAnswer)
#include "tst_commandanswer.moc"
