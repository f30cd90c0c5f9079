/*
 * Feeds WidgetFormat tables of inputs and compares the text or number it returns. The tests come
 * in pairs: the _data function declares typed columns and fills named rows, then Qt Test calls its
 * partner once per row, which fetches the inputs and lets QTEST compare the result with the
 * expected column. Columns are found by name at run time, so the strings must agree in both
 * halves. Where digits are grouped, a US English locale is passed in, so the machine's own
 * settings can't change the expected text.
 */
#include "Custom/WidgetFormat.h"
#include "TestHome.h"

#include <limits>

// The numbers and texts the widget views show.
class WidgetFormatTest : public QObject {
    Q_OBJECT

private slots:
    // One unit is shown and the rest is cut off, not rounded: 7199 s is 1.9997 hours and still
    // reads "1h", and 59.9 s stays "59s".
    void interval_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("default minute") << 60.0 << "1m";
        QTest::newRow("90 s") << 90.0 << "1m";
        QTest::newRow("5400 s") << 5400.0 << "1h";
        QTest::newRow("7199 s") << 7199.0 << "1h";
        QTest::newRow("floor of the parser") << 2.0 << "2s";
        QTest::newRow("59.9 s") << 59.9 << "59s";
        // 1e30 s is finite, but its hours (about 2.8e26) don't fit a 64-bit integer, so the number
        // becomes "∞". A value that isn't finite gets a dash instead.
        QTest::newRow("absurd") << 1e30 << "∞h";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "—h";
        // NaN is neither above nor below a limit, so it ends up with seconds, while infinity ends
        // up with hours.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "—s";
    }
    void interval()
    {
        QFETCH(double, seconds);
        QTEST(WidgetFormat::interval(seconds), "text");
    }

    // The percent text may leave the range 0 to 100, but the fraction stays within 0 to 1: 150 of
    // 100 reads "150%" with a full gauge.
    void gauge_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("max");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<double>("fraction");
        QTest::newRow("three quarters") << 45.0 << 60.0 << "75%" << 0.75;
        QTest::newRow("over full") << 150.0 << 100.0 << "150%" << 1.0;
        QTest::newRow("negative") << -20.0 << 100.0 << "-20%" << 0.0;
        QTest::newRow("half rounds up") << 12.5 << 1000.0 << "1%" << 0.0125;
        QTest::newRow("negative half away from zero") << -2.5 << 100.0 << "-3%" << 0.0;
        // 5 / 0 is infinite: no percent can be shown, and the gauge counts as full. 0 / 0 is NaN
        // and leaves it empty.
        QTest::newRow("zero max") << 5.0 << 0.0 << "—%" << 1.0;
        QTest::newRow("zero over zero") << 0.0 << 0.0 << "—%" << 0.0;
        // The division itself overflows here, 1e310 being more than a double holds, so this row
        // ends like the infinite one. In the next row 1e22 percent is still finite but beyond 64
        // bits, hence "∞".
        QTest::newRow("huge against small") << 1e300 << 1e-10 << "—%" << 1.0;
        QTest::newRow("beyond 64 bits") << 1e20 << 1.0 << "∞%" << 1.0;
    }
    void gauge()
    {
        QFETCH(double, value);
        QFETCH(double, max);
        QTEST(WidgetFormat::gaugePercent(value, max), "percent");
        QTEST(WidgetFormat::gaugeFraction(value, max), "fraction");
    }

    // An invalid QVariant means that the chart sets no limit of its own. The style travels as an
    // int, so the column needs no metatype for the enum.
    void domain_data()
    {
        using Style = WidgetContent::ChartSpec::Style;
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("style");
        QTest::addColumn<QVariant>("min");
        QTest::addColumn<QVariant>("max");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        const QVariant none;
        QTest::newRow("line from the data") << QList<double>{3, 5, 4} << int(Style::line) << none << none << 3.0 << 5.0;
        QTest::newRow("bars include zero") << QList<double>{3, 5, 4} << int(Style::bar) << none << none << 0.0 << 5.0;
        QTest::newRow("negative bars") << QList<double>{-2, 4} << int(Style::bar) << none << none << -2.0 << 4.0;
        // A range without height gets an upper end one above the lower: 7 to 7 becomes 7 to 8, and
        // the limits 10 and 5 below become 10 to 11.
        QTest::newRow("flat") << QList<double>{7, 7, 7} << int(Style::area) << none << none << 7.0 << 8.0;
        QTest::newRow("min above max") << QList<double>{1, 2} << int(Style::line) << QVariant(10.0) << QVariant(5.0) << 10.0 << 11.0;
        QTest::newRow("overrides") << QList<double>{1, 2} << int(Style::bar) << QVariant(-1.0) << QVariant(9.0) << -1.0 << 9.0;
        QTest::newRow("no values") << QList<double>{} << int(Style::line) << none << none << 0.0 << 1.0;
    }
    void domain()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, style);
        QFETCH(QVariant, min);
        QFETCH(QVariant, max);
        WidgetContent::ChartSpec spec;
        spec.values = values;
        spec.style = WidgetContent::ChartSpec::Style(style);
        // Only a valid variant is copied, so the spec's own unset state is what chartDomain() sees
        // for "none".
        if (min.isValid())
            spec.min = min.toDouble();
        if (max.isValid())
            spec.max = max.toDouble();
        const auto [lower, upper] = WidgetFormat::chartDomain(spec);
        QTEST(lower, "lower");
        QTEST(upper, "upper");
    }

    // The unit decides its place: "€", "₹" and "$" go before the number, "%" and "°C" follow it
    // directly, and "ms" follows after a space. A minus stays with the number, so it comes after
    // the dollar sign.
    void chartValue_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        QTest::newRow("percent") << 42.0 << "%"
                                 << "42%";
        QTest::newRow("milliseconds") << 12.5 << "ms"
                                      << "12.5 ms";
        QTest::newRow("celsius") << 21.0 << "°C"
                                 << "21°C";
        QTest::newRow("euro before") << 1200.0 << "€"
                                     << "€1,200";
        QTest::newRow("rupee before") << 3.0 << "₹"
                                      << "₹3";
        QTest::newRow("two digits at most") << 3.14159 << ""
                                            << "3.14";
        QTest::newRow("negative dollars") << -1234567.891 << "$"
                                          << "$-1,234,567.89";
    }
    void chartValue()
    {
        QFETCH(double, value);
        QFETCH(QString, unit);
        QTEST(WidgetFormat::chartValue(value, unit, QLocale(QLocale::English, QLocale::UnitedStates)), "text");
    }

    // The number moves in a straight line from old to new, while the words and the count of
    // decimals come from the new text. Half way from 3.14 to 1,000.5 is 501.82, shown with one
    // decimal as 501.8.
    void countingText_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("starts at the old number") << "1 ms"
                                                  << "5 ms" << 0.0 << "1 ms";
        QTest::newRow("half way") << "1 ms"
                                  << "5 ms" << 0.5 << "3 ms";
        QTest::newRow("new number's digits") << "3.14"
                                             << "1,000.5" << 0.5 << "501.8";
        QTest::newRow("whole when the new one is") << "0.25"
                                                   << "1" << 0.5 << "1";
        QTest::newRow("the new text's words") << "3 ms"
                                              << "5 now" << 0.5 << "4 now";
        QTest::newRow("counting down") << "$1,200"
                                       << "$200" << 0.25 << "$950";
        // -2 + 4 * 0.45 is -0.2, which rounds to a negative zero; its sign must not show.
        QTest::newRow("through zero, no minus") << "-2"
                                                << "2" << 0.45 << "0";
        // At progress 1 the new text is returned as it is, so "5.00 ms" keeps its zeros.
        QTest::newRow("the end is the new text") << "3.0 ms"
                                                 << "5.00 ms" << 1.0 << "5.00 ms";
        // With no number on one side there is nothing to count between, so the new text shows at
        // once, even half way.
        QTest::newRow("old text without a number") << "n/a"
                                                   << "5 ms" << 0.5 << "5 ms";
        QTest::newRow("new text without a number") << "5 ms"
                                                   << "idle" << 0.5 << "idle";
    }
    void countingText()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, progress);
        QTEST(WidgetFormat::countingText(from, to, progress, QLocale(QLocale::English, QLocale::UnitedStates)), "text");
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// has no header.
HALVANE_TEST_MAIN(WidgetFormatTest)
#include "tst_widgetformat.moc"
