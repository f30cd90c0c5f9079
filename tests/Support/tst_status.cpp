/*
 * Checks how StatusTone turns words into Status values and back. The loose test feeds fromLoose a
 * table of words, while rawIsExact sends each status it lists out through raw and back through
 * fromRaw.
 */
#include "Support/Status.h"
#include "TestHome.h"

Q_DECLARE_METATYPE(std::optional<Status>)

class TestStatus : public QObject {
    Q_OBJECT
private slots:
    void loose_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("present");
        QTest::addColumn<std::optional<Status>>("expected");
        // These rows set present to true; the missing row below sets it to false, and the test
        // then passes no string at all.
        const auto row = [](const char* name, const QString& word, std::optional<Status> s) {
            QTest::newRow(name) << word << true << s;
        };
        row("OK", "OK", Status::ok);
        row("Success", "Success", Status::ok);
        row("green", "green", Status::ok);
        row("warn", "WARN", Status::warning);
        row("draft", "draft", Status::warning);
        row("error", "Error", Status::critical);
        row("red", "red", Status::critical);
        row("pending", "pending", Status::running);
        row("info", "info", Status::running);
        // Blanks aren't trimmed: "OK" is ok, but with a space in front it is one more unknown
        // word, and so neutral rather than nullopt.
        row("leading space", " ok", Status::neutral);
        row("done", "done", Status::neutral);
        row("neutral", "neutral", Status::neutral);
        row("empty", "", std::nullopt);
        QTest::newRow("missing") << QString() << false << std::optional<Status>();
    }

    void loose()
    {
        QFETCH(QString, word);
        QFETCH(bool, present);
        QFETCH(std::optional<Status>, expected);
        QCOMPARE(StatusTone::fromLoose(present ? std::optional(word) : std::nullopt), expected);
    }

    void rawIsExact()
    {
        // fromRaw takes only the exact word: "OK", which fromLoose reads as ok, gives nothing
        // here.
        QCOMPARE(StatusTone::fromRaw(u"OK"), std::nullopt);
        for (Status s : {Status::ok, Status::warning, Status::critical, Status::running, Status::neutral})
            QCOMPARE(StatusTone::fromRaw(StatusTone::raw(s)), s);
        QCOMPARE(StatusTone::raw(Status::critical), QStringLiteral("critical"));
    }
};

HALVANE_TEST_MAIN(TestStatus)
#include "tst_status.moc"
