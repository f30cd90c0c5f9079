/*
 * Checks the arithmetic behind a range picker on plain numbers, without any widget or file. Tables
 * cover seconds to text, text to seconds, and the clamping of a typed value to the length. The
 * drag tests hand a range to dragStart or dragEnd and compare the range that comes back, with
 * scale() turning the length into the track length that those calls take. No state is shared
 * between tests.
 */
#include "Actions/RangePickerFormat.h"
#include "TestHome.h"

#include <cmath>
#include <limits>

namespace R = RangePickerFormat;

class TestRangePicker : public QObject {
    Q_OBJECT
private slots:
    void format_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "0:00";
        // Tenths are rounded: the .25 becomes .3.
        QTest::newRow("tenths round") << 5.25 << "0:05.3";
        QTest::newRow("minute") << 65.0 << "1:05";
        QTest::newRow("minutes and tenths") << 754.4 << "12:34.4";
        // Minutes run on past 59: 3725 is 62 × 60 + 5.
        QTest::newRow("no hours") << 3725.0 << "62:05";
        // The .96 rounds to ten tenths, which has no single digit; the tenths are left out and the
        // seconds stay at 5.
        QTest::newRow("tenths of ten dropped, not carried") << 5.96 << "0:05";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0:00";
        QTest::newRow("nan") << std::nan("") << "0:00";
    }
    void format()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(R::format(seconds), expected);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("locale");
        QTest::newRow("seconds") << "90" << true << 90.0 << "C";
        QTest::newRow("fraction") << "12.5" << true << 12.5 << "C";
        QTest::newRow("minutes and seconds") << "1:05.5" << true << 65.5 << "C";
        // Seconds aren't held below 60: 1 × 60 + 75 = 135.
        QTest::newRow("seconds over 59") << "1:75" << true << 135.0 << "C";
        QTest::newRow("fractional minutes") << "0.5:0" << true << 30.0 << "C";
        // The empty piece takes no place, so 1 stays minutes and not hours: 60 + 30 = 90.
        QTest::newRow("empty piece dropped") << "1::30" << true << 90.0 << "C";
        QTest::newRow("leading colon") << ":30" << true << 30.0 << "C";
        QTest::newRow("exponent") << "1e2" << true << 100.0 << "C";
        // Hexadecimal with a binary exponent: 1 × 2³ = 8.
        QTest::newRow("hexadecimal") << "0x1p3" << true << 8.0 << "C";
        QTest::newRow("blanks at the ends") << " \t5 " << true << 5.0 << "C";
        // Each piece to the left weighs 60 times more: 3600 + 2 × 60 + 3 = 3723.
        QTest::newRow("hours") << "1:02:03" << true << 3723.0 << "C";
        QTest::newRow("hours and tenths") << "1:00:00.5" << true << 3600.5 << "C";
        QTest::newRow("four pieces") << "1:2:3:4" << false << 0.0 << "C";
        // An empty piece is dropped at the start or in the middle, but at the end it means the
        // text is unfinished and gives no value.
        QTest::newRow("still typing the seconds") << "1:" << false << 0.0 << "C";
        QTest::newRow("still typing the tenths") << "0:05." << false << 0.0 << "C";
        QTest::newRow("blank inside a piece") << "1: 30" << false << 0.0 << "C";
        QTest::newRow("comma") << "1,5" << false << 0.0 << "C";
        // Blanks and tabs are trimmed at the ends, but a line break is not, so the piece isn't a
        // number.
        QTest::newRow("line break stays") << "5\n"
                                          << false << 0.0 << "C";
        QTest::newRow("empty") << "" << false << 0.0 << "C";
        QTest::newRow("only colons") << "::" << false << 0.0 << "C";
        QTest::newRow("words") << "abc" << false << 0.0 << "C";
        QTest::newRow("trailing junk") << "5s" << false << 0.0 << "C";
        // The fraction takes a point, as the time texts write it, or the locale's own decimal
        // mark; a comma where the locale's mark is a point reads as nothing.
        QTest::newRow("comma, seconds") << "1,5" << true << 1.5 << "de_DE";
        QTest::newRow("comma, minutes") << "0:05,3" << true << 5.3 << "de_DE";
        QTest::newRow("comma, hours") << "1:00:02,5" << true << 3602.5 << "de_DE";
        QTest::newRow("comma locale, point") << "1.5" << true << 1.5 << "de_DE";
        QTest::newRow("comma and point") << "1,5.2" << false << 0.0 << "de_DE";
        QTest::newRow("comma still typing") << "1," << false << 0.0 << "de_DE";
        QTest::newRow("point locale, comma") << "1,5" << false << 0.0 << "en_US";
        QTest::newRow("point locale, point") << "0:05.3" << true << 5.3 << "en_US";
    }
    void parse()
    {
        QFETCH(QString, typed);
        QFETCH(bool, parses);
        QFETCH(double, expected);
        QFETCH(QString, locale);
        const auto value = R::parse(typed, QLocale(locale));
        QCOMPARE(value.has_value(), parses);
        // In the rows that don't parse, the expected 0.0 only fills the column.
        if (parses)
            QCOMPARE(*value, expected);
    }

    void parseReadsTheSpecialWords()
    {
        // The fallback 0 is neither infinite nor NaN, so a refused word fails the check too. These
        // values do get through parse, which leaves them to clampTyped.
        QVERIFY(std::isinf(R::parse(QStringLiteral("inf")).value_or(0)));
        QVERIFY(std::isnan(R::parse(QStringLiteral("nan")).value_or(0)));
    }

    void typedValuesAreClamped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("stored");
        // 1:05 is 65 seconds, cut to the length of 60.
        QTest::newRow("past the end") << "1:05" << 60.0 << 60.0;
        QTest::newRow("negative") << "-4" << 60.0 << 0.0;
        // NaN compares false with every bound, so plain comparisons wouldn't stop it; it has to
        // end up as 0.
        QTest::newRow("nan") << "nan" << 60.0 << 0.0;
        QTest::newRow("infinity") << "inf" << 60.0 << 60.0;
        QTest::newRow("inside") << "0:30" << 60.0 << 30.0;
        // While the length is 0, any typed value is stored as 0.
        QTest::newRow("no length yet") << "10" << 0.0 << 0.0;
    }
    void typedValuesAreClamped()
    {
        QFETCH(QString, typed);
        QFETCH(double, duration);
        QFETCH(double, stored);
        QCOMPARE(R::clampTyped(*R::parse(typed), duration), stored);
    }

    void dragFollowsTheOtherEndWithinMaxSpan()
    {
        const double s = R::scale(60);
        R::Range r{0, 5};
        // The end goes to 40 and the limit is 30, so the start is pulled along from 0 to 10.
        r = R::dragEnd(r, 40, s, 30);
        QCOMPARE(r, (R::Range{10, 40}));
        // From 2 to 40 would be 38, over the limit, so the end comes back to 32.
        r = R::dragStart(r, 2, s, 30, false);
        QCOMPARE(r, (R::Range{2, 32}));
        // Without a limit the other end stays.
        QCOMPARE(R::dragEnd({0, 5}, 40, s, 0), (R::Range{0, 40}));
    }

    void dragKeepsATenthBetweenTheHandles()
    {
        const double s = R::scale(60);
        // The start is dragged past the end and stops a tenth before it: 10 - 0.1 = 9.9.
        QCOMPARE(R::dragStart({0, 10}, 30, s, 0, false), (R::Range{9.9, 10}));
        QCOMPARE(R::dragEnd({10, 20}, 3, s, 0), (R::Range{10, 10.1}));
        QCOMPARE(R::dragStart({5, 10}, -3, s, 0, false), (R::Range{0, 10}));
        QCOMPARE(R::dragEnd({10, 20}, 90, s, 0), (R::Range{10, 60}));
        // A start already within a tenth of the end of the track lets the end pass the track.
        QCOMPARE(R::dragEnd({59.95, 60}, 70, s, 0).end, 60.05);
        // Single mode: the start runs to the end of the track, whatever the unused end says.
        QCOMPARE(R::dragStart({0, 0}, 75, s, 0, true).start, 60.0);
    }

    void zeroDurationNeverDividesByZero()
    {
        // The track length never falls below 0.01, for a negative length as well, so dividing by
        // it stays possible.
        QCOMPARE(R::scale(0), 0.01);
        QCOMPARE(R::scale(-3), 0.01);
        // Keeping a tenth before an end of 0 would put the start at -0.1, so the lower bound of 0
        // must win.
        const R::Range r = R::dragStart({0, 0}, 5, R::scale(0), 30, false);
        QCOMPARE(r.start, 0.0);
    }
};

HALVANE_TEST_MAIN(TestRangePicker)
#include "tst_rangepicker.moc"
