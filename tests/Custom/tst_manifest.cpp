/*
 * Checks how a widget's manifest is read: the refresh interval as text, the JSON as a whole, and
 * the names allowed for a widget. Most cases are tables that pair an input with either its value
 * or a refusal, because the parsers report bad input through an empty or error result. Intervals
 * come out in seconds, raised to a minimum when too short but refused when too long.
 */
#include "Custom/WidgetManifest.h"
#include "TestHome.h"

class ManifestTest : public QObject {
    Q_OBJECT

private slots:
    void interval_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QVariant>("seconds");
        // An invalid QVariant stands for "nothing" in both columns: no text was given, or no
        // interval is expected.
        const QVariant none;
        QTest::newRow("30s") << QVariant(QStringLiteral("30s")) << QVariant(30.0);
        QTest::newRow("5m") << QVariant(QStringLiteral("5m")) << QVariant(300.0);
        QTest::newRow("1h") << QVariant(QStringLiteral("1h")) << QVariant(3600.0);
        QTest::newRow("1.5m") << QVariant(QStringLiteral("1.5m")) << QVariant(90.0);
        QTest::newRow("bare") << QVariant(QStringLiteral("90")) << QVariant(90.0);
        // Spaces and tabs around the text are ignored and the unit may be in upper case, but a
        // line feed or a blank before the unit is refused, as rows below show.
        QTest::newRow("blanks, upper") << QVariant(QStringLiteral(" 5M\t")) << QVariant(300.0);
        QTest::newRow("1s floor") << QVariant(QStringLiteral("1s")) << QVariant(2.0);
        QTest::newRow("0.5s floor") << QVariant(QStringLiteral("0.5s")) << QVariant(2.0);
        QTest::newRow("zero") << QVariant(QStringLiteral("0")) << QVariant(2.0);
        // Zero and negative numbers are raised to the two-second floor like any short interval,
        // not refused.
        QTest::newRow("negative") << QVariant(QStringLiteral("-10")) << QVariant(2.0);
        QTest::newRow("exponent") << QVariant(QStringLiteral("1e2s")) << QVariant(100.0);
        QTest::newRow("absent") << none << none;
        // A QVariant holding an empty QString is still valid, so this passes an empty text, unlike
        // the row above.
        QTest::newRow("empty") << QVariant(QString()) << none;
        QTest::newRow("word") << QVariant(QStringLiteral("abc")) << none;
        QTest::newRow("unit alone") << QVariant(QStringLiteral("s")) << none;
        QTest::newRow("days") << QVariant(QStringLiteral("1d")) << none;
        QTest::newRow("blank before unit") << QVariant(QStringLiteral("5 m")) << none;
        QTest::newRow("line feed") << QVariant(QStringLiteral("5m\n")) << none;
        QTest::newRow("inf") << QVariant(QStringLiteral("inf")) << none;
        // Taking off the unit leaves "infinity", which number parsers commonly accept, so a finite
        // result has to be checked for separately.
        QTest::newRow("infinity s") << QVariant(QStringLiteral("infinitys")) << none;
        QTest::newRow("nan") << QVariant(QStringLiteral("nan")) << none;
        QTest::newRow("nan m") << QVariant(QStringLiteral("nanm")) << none;
        QTest::newRow("hex") << QVariant(QStringLiteral("0x10")) << none;
        // 1e308 fits a double, but times 3600 it becomes infinite, so the product must be checked
        // as well as the number.
        QTest::newRow("overflow") << QVariant(QStringLiteral("1e308h")) << none;
        // 8760 × 3600 is 31,536,000 seconds, or 365 days. That limit itself is allowed; one second
        // more is refused, not lowered to it.
        QTest::newRow("a year") << QVariant(QStringLiteral("8760h")) << QVariant(31'536'000.0);
        QTest::newRow("past a year") << QVariant(QStringLiteral("31536001")) << none;
        // 525,600.1 × 60 is 31,536,006, so the limit applies to the seconds after the unit is
        // worked in.
        QTest::newRow("a year in minutes, and a bit") << QVariant(QStringLiteral("525600.1m")) << none;
    }

    void interval()
    {
        QFETCH(QVariant, text);
        QFETCH(QVariant, seconds);
        const std::optional<QString> input = text.isValid() ? std::optional(text.toString()) : std::nullopt;
        const auto result = WidgetManifest::parseInterval(input);
        QCOMPARE(result.has_value(), seconds.isValid());
        // A failed QCOMPARE leaves the function, so here both sides agree on whether there is a
        // value. Doubles are compared with a small tolerance.
        if (result)
            QCOMPARE(*result, seconds.toDouble());
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::newRow("minimal") << QByteArray(R"({"title":"A","entry":"run.sh"})") << true;
        QTest::newRow("unknown key") << QByteArray(R"({"title":"A","entry":"run.sh","colour":1})") << true;
        QTest::newRow("null icon") << QByteArray(R"({"title":"A","entry":"run.sh","icon":null})") << true;
        // Title and entry must be there and be text, but empty text is accepted. A null title is
        // refused, while a null icon counts as absent.
        QTest::newRow("empty entry") << QByteArray(R"({"title":"","entry":""})") << true;
        QTest::newRow("negative timeout") << QByteArray(R"({"title":"A","entry":"x","timeout":-1})") << true;
        QTest::newRow("entry in subfolder") << QByteArray(R"({"title":"A","entry":"bin/run.sh"})") << true;
        QTest::newRow("null title") << QByteArray(R"({"title":null,"entry":"run.sh"})") << false;
        QTest::newRow("no entry") << QByteArray(R"({"title":"A"})") << false;
        QTest::newRow("numeric refresh") << QByteArray(R"({"title":"A","entry":"x","refresh":5})") << false;
        QTest::newRow("string timeout") << QByteArray(R"({"title":"A","entry":"x","timeout":"10"})") << false;
        QTest::newRow("numeric title") << QByteArray(R"({"title":3,"entry":"x"})") << false;
        // One wrong element refuses the whole manifest; the valid names aren't kept.
        QTest::newRow("secret not text") << QByteArray(R"({"title":"A","entry":"x","secrets":["A",1]})") << false;
        QTest::newRow("array") << QByteArray(R"([])") << false;
        QTest::newRow("not json") << QByteArray("title: A") << false;
        // The entry must be a relative path with no "." or ".." segments, so it can't lead out of
        // the widget's own folder; a subfolder is fine.
        QTest::newRow("entry escapes") << QByteArray(R"({"title":"A","entry":"../other/run.sh"})") << false;
        QTest::newRow("entry absolute") << QByteArray(R"({"title":"A","entry":"/bin/sh"})") << false;
        QTest::newRow("entry dot segment") << QByteArray(R"({"title":"A","entry":"./run.sh"})") << false;
    }

    void decode()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        const auto manifest = WidgetManifest::decode(json);
        QCOMPARE(manifest.has_value(), valid);
        // error() may be read only when there is no value, which the comparison above has settled.
        // Every refusal must carry a message.
        if (!valid)
            QVERIFY(!manifest.error().message.isEmpty());
    }

    void decodedFields()
    {
        const auto manifest = WidgetManifest::decode(
            R"({"id":"x","title":"T","icon":"cpu","entry":"run.sh","refresh":"5s","timeout":20,"secrets":["A_B"]})");
        QVERIFY(manifest);
        QCOMPARE(manifest->id, std::optional<QString>(QStringLiteral("x")));
        QCOMPARE(manifest->timeout, std::optional<double>(20));
        QCOMPARE(manifest->secrets, std::optional<QStringList>(QStringList{QStringLiteral("A_B")}));
        // Without a timeout in the manifest, refreshTimeout() falls back to 10.
        QCOMPARE(WidgetManifest::decode(R"({"title":"T","entry":"e"})")->refreshTimeout(), 10.0);
    }

    void plainNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("name") << QStringLiteral("cpu-temp") << true;
        // Two dots are refused only as the whole name, where they mean the parent folder; inside a
        // longer name they are ordinary characters.
        QTest::newRow("dots inside") << QStringLiteral("a..b") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
    }

    void plainNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(WidgetPaths::isPlainName(name), plain);
    }
};

HALVANE_TEST_MAIN(ManifestTest)
#include "tst_manifest.moc"
