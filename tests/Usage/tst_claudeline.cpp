// One Claude Code transcript line at a time: which lines make a record and with how many tokens.
#include "TestHome.h"
#include "Usage/ClaudeLine.h"

namespace {

// An assistant line with `usage` as the usage object's text.
QByteArray assistant(const QByteArray& usage, const QByteArray& around = "%")
{
    // The usage text is spliced in unquoted, so a row can pass an object, a string or broken JSON.
    // The rest of the line is valid, which leaves the outcome to that text or to a row's later
    // edit.
    const QByteArray line = "{\"type\":\"assistant\",\"timestamp\":\"2026-03-10T08:00:00.250Z\",\"requestId\":\"req_1\","
                            "\"message\":{\"id\":\"msg_1\",\"model\":\"claude-opus-4-1\",\"content\":[{\"type\":\"text\",\"text\":\"hi\"}],"
                            "\"usage\":"
        + usage + "}}";
    // Each % in `around` becomes the whole line: "[%]" wraps it in an array, "%%" puts two copies
    // back to back.
    return QByteArray(around).replace("%", line);
}

} // namespace

// Each row of tokens_data() goes through a fresh reader in tokens(), which checks only the sum or
// its absence. The time and the ids are checked in fields().
class TestClaudeLine : public QObject {
    Q_OBJECT

private slots:
    void tokens_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<qint64>("tokens"); // -1: no record

        QTest::newRow("empty") << QByteArray() << qint64(-1);
        QTest::newRow("shorter than the needle") << QByteArray("{}") << qint64(-1);
        QTest::newRow("the needle alone") << QByteArray("\"usage\"") << qint64(-1);
        // Each count fills its own decimal place, so a wrong digit in 4321 tells which count was
        // lost or added twice.
        QTest::newRow("all four counts")
            << assistant(R"({"input_tokens":1,"output_tokens":20,"cache_creation_input_tokens":300,"cache_read_input_tokens":4000})")
            << qint64(4321);
        // 1e3 counts as 1000 and 2.9 as 2; rounding would give 1003.
        QTest::newRow("fraction cut off") << assistant(R"({"input_tokens":2.9,"output_tokens":1e3})") << qint64(1002);
        // Text, null and an object add nothing but don't spoil the line, so the 5 is left. The 1
        // inside the nested object isn't added either.
        QTest::newRow("other kinds count 0")
            << assistant(R"({"input_tokens":"7","output_tokens":null,"cache_read_input_tokens":{"a":1},"cache_creation_input_tokens":5})")
            << qint64(5);
        // 9.5e18 is above the qint64 maximum of about 9.22e18, so it adds 0 and the 3 remains.
        QTest::newRow("beyond 9e18 as a fraction") << assistant(R"({"input_tokens":9.5e18,"output_tokens":3})") << qint64(3);
        // This is 2^64 written as a plain integer. Unlike the exponent form above, it costs the
        // whole line, the 3 included.
        QTest::newRow("beyond 64 bits spoils the line") << assistant(R"({"input_tokens":18446744073709551616,"output_tokens":3})") << qint64(-1);
        QTest::newRow("zero tokens") << assistant(R"({"input_tokens":0})") << qint64(-1);
        // -5 + 2 = -3. A record needs a sum above zero.
        QTest::newRow("negative sum") << assistant(R"({"input_tokens":-5,"output_tokens":2})") << qint64(-1);
        QTest::newRow("first of a repeated count") << assistant(R"({"input_tokens":5,"input_tokens":7})") << qint64(5);
        QTest::newRow("escaped type") << QByteArray(assistant(R"({"input_tokens":5})")).replace("\"assistant\"", "\"assist\\u0061nt\"")
                                      << qint64(5);
        QTest::newRow("spaces around") << assistant(R"( { "input_tokens" : 5 } )", " \t% ") << qint64(5);
        QTest::newRow("usage not an object") << assistant(R"("lots")") << qint64(-1);
        QTest::newRow("user line") << QByteArray(assistant(R"({"input_tokens":5})")).replace("\"assistant\"", "\"user\"")
                                   << qint64(-1);
        QTest::newRow("no timestamp") << QByteArray(assistant(R"({"input_tokens":5})")).replace("\"timestamp\"", "\"time\"")
                                      << qint64(-1);
        // Without the Z the time names no fixed instant, so the line is refused instead of being
        // read as local time.
        QTest::newRow("date without a zone")
            << QByteArray(assistant(R"({"input_tokens":5})")).replace(".250Z", ".250") << qint64(-1);
        QTest::newRow("array at the root") << assistant(R"({"input_tokens":5})", "[%]") << qint64(-1);
        // A line is checked as a whole, not only where the record is.
        QTest::newRow("trailing text") << assistant(R"({"input_tokens":5})", "% x") << qint64(-1);
        QTest::newRow("two objects on a line") << assistant(R"({"input_tokens":5})", "%%") << qint64(-1);
        QTest::newRow("one brace too many") << assistant(R"({"input_tokens":5})", "%}") << qint64(-1);
        QTest::newRow("malformed count") << assistant(R"({"input_tokens":05})") << qint64(-1);
        QTest::newRow("unclosed string") << QByteArray(assistant(R"({"input_tokens":5})")).replace("\"hi\"", "\"hi")
                                         << qint64(-1);
        // The byte 0xff occurs in no valid UTF-8. It sits in the content text, which the record
        // doesn't carry, and still costs the line.
        QTest::newRow("invalid UTF-8") << QByteArray(assistant(R"({"input_tokens":5})")).replace("hi", QByteArray("h") + char(0xff))
                                       << qint64(-1);
        QTest::newRow("cut short") << assistant(R"({"input_tokens":5})").chopped(1) << qint64(-1);
        // The last 40 bytes include the whole usage object, so the only usage left is the second
        // line's. Its 7 must not be counted for the joined text.
        QTest::newRow("run into the next line")
            << assistant(R"({"input_tokens":5})").chopped(40) + assistant(R"({"input_tokens":7})") << qint64(-1);
        // 150 bytes end inside the string "text" of the content's type, so the next line's first
        // quote closes that string.
        QTest::newRow("cut in the content, run into the next line")
            << assistant(R"({"input_tokens":5})").left(150) + assistant(R"({"input_tokens":7})") << qint64(-1);
    }

    void tokens()
    {
        QFETCH(QByteArray, line);
        QFETCH(qint64, tokens);
        ClaudeLine reader;
        const std::optional<ClaudeLine::Record> record = reader.read(line);
        // -1 can stand for "no record" because a sum of zero or less never makes one.
        QCOMPARE(record ? record->tokens : -1, tokens);
    }

    void fields()
    {
        ClaudeLine reader;
        std::optional<ClaudeLine::Record> record = reader.read(assistant(R"({"input_tokens":5})"));
        QVERIFY(record);
        QCOMPARE(record->ms, QDateTime(QDate(2026, 3, 10), QTime(8, 0, 0, 250), Qt::UTC).toMSecsSinceEpoch());
        // value_or turns a missing id into an empty view, so the comparison fails instead of
        // reading an empty optional.
        QCOMPARE(record->id.value_or(QByteArrayView()).toByteArray(), "msg_1");
        QCOMPARE(record->requestId.value_or(QByteArrayView()).toByteArray(), "req_1");
        QCOMPARE(record->model.value_or(QByteArrayView()).toByteArray(), "claude-opus-4-1");

        // Escapes are read; ids that aren't text are missing.
        record = reader.read("{\"type\":\"assistant\",\"timestamp\":\"2026-03-10T08:00:00Z\",\"requestId\":7,"
                             "\"message\":{\"id\":\"m\\\"1\\u00e9\",\"usage\":{\"input_tokens\":5}}}");
        QVERIFY(record);
        QCOMPARE(record->id.value_or(QByteArrayView()).toByteArray(), QByteArray("m\"1\xc3\xa9"));
        // The number 7 costs only this field; the record itself stands.
        QVERIFY(!record->requestId);
        QVERIFY(!record->model);
    }
};

HALVANE_TEST_MAIN(TestClaudeLine)
#include "tst_claudeline.moc"
