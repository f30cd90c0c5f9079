/*
 * Checks Calc::answer() from typed text to finished answer string, with data tables that pair an
 * input with the exact text expected back. Both test functions fold a missing answer into an empty
 * string, so inputs that must be refused sit in the same table as those that must work. The last
 * check ties the size of the unit table to a fixed count. The default locale is set once before
 * all rows, because the expected strings carry English separators.
 */
#include "TestHome.h"

#include "Widgets/Calc.h"
#include "Widgets/CalcUnits.h"

class TestCalc : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots. Expected texts such as "1,024" and "0.5" need
    // a comma for grouping and a point for decimals, whatever the machine's own locale is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void answer_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // empty: no answer
        // Several rows pin a choice between two readings. 2^3^2 groups from the right, 2^9 = 512,
        // not 8^2 = 64; -2^2 is (-2)^2 = 4; -7 % 3 keeps the sign of the left side. In 240 + 15%
        // the percentage is taken of 240, so 36 is added. 1 of 800 is 0.125% and 3 of 800 is
        // 0.375%, shown as 0.12% and 0.38%: a tie goes to the even digit.
        const QList<std::pair<const char*, const char*>> rows = {
            // powers, signs, remainder
            {"2^3^2", "512"},
            {"-2^2", "4"},
            {"2^10", "1,024"},
            {"2^-1", "0.5"},
            {"--3", "3"},
            {"10 % 3", "1"},
            {"-7 % 3", "-1"},
            {"10 % 0", ""},
            {"10 / 0", ""},
            // percent forms
            {"50% of 80", "40"},
            {"15% of 240", "36"},
            {"50 % of 80", "40"},
            {"50%of80", "40"},
            {"240 + 15%", "276"},
            {"240 - 15%", "204"},
            {"15%", ""},
            {"1,000 + 10%", ""},
            {"30 is what % of 120", "25%"},
            {"30 is what % of 0", ""},
            {"1 is what % of 800", "0.12%"},
            {"3 is what % of 800", "0.38%"},
            {"1.2.3% of 5", ""},
            // units
            {"5 km to mi", "3.1069 mi"},
            {"5 KM TO MI", "3.1069 mi"},
            {"5km in mi", "3.1069 mi"},
            {"72 f to c", "22.2222 c"},
            {"-40 c to f", "-40 f"},
            {"1 gb in mb", "1,000 mb"},
            {"100 kg to lbs", "220.4623 lbs"},
            {"1,000 m to km", "1 km"},
            {"5 km to kg", ""},
            {"5 parsecs to km", ""},
            {"5 km→mi", ""},
            // expressions
            {"1,234.5*2", "2,469"},
            {"(12 + 8) × 3", "60"},
            {"2x3", "6"},
            {"12 ÷ 4", "3"},
            {"sqrt(2)", "1.414214"},
            {"1/3", "0.333333"},
            {"pi*2", "6.283185"},
            {"0.1+0.2", "0.3"},
            {"pi", "3.141593"},
            {"e", ""},
            {"e*1", "2.718282"},
            {".5+5.", "5.5"},
            {"5 +", ""},
            {"hello", ""},
            {"((1)", ""},
            {"2pi", ""},
            {"sqrt 16", ""},
            {"sqrt16", ""},
            {"1.2.3", ""},
            {"2(3)", ""},
            {"(1)(2)", ""},
            {"½", ""},
            {"sqrt(-1)", ""},
            {"42", "42"},
            {"1000", "1,000"},
            {"  2+2\t", "4"},
            {"100 usd to eur", ""},
            {"0.0000004", "0"},
            {"2.5*1000", "2,500"},
            {"1234.565", "1,234.56"},
        };
        // The input doubles as the row's name, so a failure shows which expression broke. Decoding
        // as UTF-8 matters for rows with ×, ÷, → or ½.
        for (const auto& [in, out] : rows)
            QTest::newRow(in) << QString::fromUtf8(in) << QString::fromUtf8(out);
    }

    void answer()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // A null QString equals an empty one, so an absent answer matches a row whose expected
        // text is empty.
        QCOMPARE(Calc::answer(input).value_or(QString()), expected);
    }

    void unitsPerDimension_data()
    {
        // The literals below are streamed as const char*, which Qt Test turns into QString from
        // UTF-8; the columns must therefore stay QString, and "°" arrives intact.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("length") << "1 mile to feet"
                                << "5,280 feet";
        QTest::newRow("length inch") << "12 inches in cm"
                                     << "30.48 cm";
        QTest::newRow("mass") << "1 st to lb"
                              << "14 lb";
        QTest::newRow("mass oz") << "16 oz to g"
                                 << "453.5924 g";
        QTest::newRow("temperature") << "0 k to c"
                                     << "-273.15 c";
        QTest::newRow("temperature °") << "100 °c to °f"
                                       << "212 °f";
        QTest::newRow("volume") << "1 gal to cups"
                                << "16 cups";
        QTest::newRow("volume spoons") << "1 tbsp to tsp"
                                       << "3 tsp";
        QTest::newRow("volume floz") << "1 cup to floz"
                                     << "8 floz";
        QTest::newRow("speed") << "100 kmh to mph"
                               << "62.1371 mph";
        QTest::newRow("speed m/s") << "36 km/h to m/s"
                                   << "10 m/s";
        // Storage units step by 1,000, not 1,024.
        QTest::newRow("storage") << "1 tb to gb"
                                 << "1,000 gb";
        QTest::newRow("area") << "1 ha to acres"
                              << "2.4711 acres";
        QTest::newRow("area sqft") << "1 sqm to sqft"
                                   << "10.7639 sqft";
        QTest::newRow("duration") << "90 min to h"
                                  << "1.5 h";
        QTest::newRow("duration sec") << "2 hours to sec"
                                      << "7,200 sec";
    }

    void unitsPerDimension()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(Calc::answer(input).value_or(QString()), expected);
    }

    // Adding or removing an alias in the unit table means changing this number too.
    void unitTableHasEveryAlias() { QCOMPARE(CalcUnits::aliasCount(), 76); }
};

// The moc include has to follow because the Q_OBJECT class is defined in this .cpp and not in a
// header.
HALVANE_TEST_MAIN(TestCalc)
#include "tst_calc.moc"
