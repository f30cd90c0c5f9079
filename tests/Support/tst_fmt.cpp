/*
 * Compares the text made by the Fmt helpers with exact expected strings. Most slots come in pairs:
 * the one ending in _data fills a table, and Qt then runs its partner once per row, which fetches
 * the columns by name and compares the result. The rows sit close to the edges where a unit, a
 * rounding or a suffix changes, so they also serve as the record of those rules. Helpers that
 * measure time get a fixed present instead of the clock, and locale-dependent ones get an explicit
 * locale, so the machine's settings don't change the answers.
 */
#include "Support/Fmt.h"
#include "TestHome.h"

namespace {
// A fixed instant on a whole second, so a row's offset reaches the helper with no stray
// milliseconds that could tip it over an edge.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
}

class TestFmt : public QObject {
    Q_OBJECT
private slots:
    // The minute starts early: 45 seconds already reads 1m, though 45 / 60 is less than one. From
    // there on units are cut, not rounded, so 119 s stays 1m and 36 h, a day and a half, stays 1d.
    void ago_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("44s") << qint64(44) << "now";
        QTest::newRow("45s") << qint64(45) << "1m";
        QTest::newRow("119s") << qint64(119) << "1m";
        QTest::newRow("59m59s") << qint64(3599) << "59m";
        QTest::newRow("1h") << qint64(3600) << "1h";
        QTest::newRow("23h59m") << qint64(86340) << "23h";
        QTest::newRow("36h") << qint64(36 * 3600) << "1d";
        // A negative age puts the tested time 500 seconds after the present, and that reads as now
        // instead of a negative count.
        QTest::newRow("future") << qint64(-500) << "now";
    }
    void ago()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::ago(now.addSecs(-secondsAgo), now), expected);
    }

    // An age of 44.999 s has to be cut to 44 to read now; rounding it to 45 would cross the edge
    // tested above and give 1m.
    void agoCutsTowardZero() { QCOMPARE(Fmt::ago(now.addMSecs(-44'999), now), QStringLiteral("now")); }

    // Units step by 1024 and precision grows with them: no decimals for KB, up to one for MB and
    // up to two for GB, with trailing zeros dropped. Zero has a wording of its own.
    void bytes_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "Zero KB";
        QTest::newRow("one") << qint64(1) << "1 byte";
        QTest::newRow("bytes") << qint64(500) << "500 bytes";
        QTest::newRow("grouped bytes") << qint64(1023) << "1,023 bytes";
        QTest::newRow("one KB") << qint64(1024) << "1 KB";
        // 1536 / 1024 is 1.5, and as KB takes no decimals this becomes 2. The same ratio one unit
        // up keeps its decimal and gives 1.5 MB.
        QTest::newRow("kilobytes whole") << qint64(1536) << "2 KB";
        QTest::newRow("megabytes, trailing zero dropped") << qint64(2) * 1024 * 1024 << "2 MB";
        QTest::newRow("megabytes to one place") << qint64(1536) * 1024 << "1.5 MB";
        // The parentheses keep this shift apart from the << that adds a cell to the row, and the
        // qint64 is needed because 8 << 30 doesn't fit a 32-bit int.
        QTest::newRow("whole gigabytes") << (qint64(8) << 30) << "8 GB";
        QTest::newRow("gigabytes to two places") << qint64(1.25 * (1 << 30)) << "1.25 GB";
        QTest::newRow("terabytes") << (qint64(3) << 40) << "3 TB";
    }

    void bytes()
    {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::bytes(count, QLocale(QLocale::English, QLocale::UnitedStates)), expected);
    }

    // Counts below 1000, negative ones included, come out as plain digits without a suffix. From
    // 1000 on there is one decimal, kept even when it is zero.
    void tokens_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("negative") << qint64(-5000) << "-5000";
        QTest::newRow("1000") << qint64(1000) << "1.0K";
        QTest::newRow("1500") << qint64(1500) << "1.5K";
        // The suffix is chosen from the count before rounding: 999999 is below a million, so it is
        // divided by 1000, and 999.999 to one place becomes 1000.0K, not 1.0M.
        QTest::newRow("999999") << qint64(999999) << "1000.0K";
        QTest::newRow("1M") << qint64(1'000'000) << "1.0M";
        QTest::newRow("2.5B") << qint64(2'500'000'000) << "2.5B";
    }
    void tokens()
    {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::tokens(count), expected);
    }

    // Shows up to two units, the larger first, and drops the rest. A wait of 30 s is raised to 1m,
    // while one under a whole second, or already past, is 0m.
    void until_data()
    {
        QTest::addColumn<qint64>("msAhead");
        QTest::addColumn<QString>("expected");
        QTest::newRow("30s") << qint64(30'000) << "1m";
        QTest::newRow("119s") << qint64(119'000) << "1m";
        QTest::newRow("120s") << qint64(120'000) << "2m";
        QTest::newRow("1h") << qint64(3'600'000) << "1h 0m";
        QTest::newRow("3h7m") << qint64((3 * 3600 + 7 * 60) * 1000) << "3h 7m";
        QTest::newRow("1d") << qint64(86'400'000) << "1d 0h";
        // The extra 59 seconds must vanish without pushing the hours up.
        QTest::newRow("2d5h") << qint64((2 * 86400 + 5 * 3600 + 59) * 1000) << "2d 5h";
        QTest::newRow("under a second") << qint64(900) << "0m";
        QTest::newRow("past") << qint64(-60'000) << "0m";
    }
    void until()
    {
        QFETCH(qint64, msAhead);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::until(now.addMSecs(msAhead), now), expected);
    }

    // The digits column is an upper limit on decimals, not a fixed count: 40.0 with 2 digits stays
    // 40.
    void number_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 40.0 << 2 << "en_US"
                               << "40";
        QTest::newRow("grouping") << 1024.0 << 2 << "en_US"
                                  << "1,024";
        QTest::newRow("trailing zero dropped") << 2.50 << 2 << "en_US"
                                               << "2.5";
        // 0.125 and 0.375 are exact in binary, so they are true ties at two places. The tie goes
        // to the even digit: 0.12 stays down, 0.38 goes up. A value like 0.135, which isn't exact,
        // couldn't test this.
        QTest::newRow("half to even down") << 0.125 << 2 << "en_US"
                                           << "0.12";
        QTest::newRow("half to even up") << 0.375 << 2 << "en_US"
                                         << "0.38";
        QTest::newRow("half to even whole") << 2.5 << 0 << "en_US"
                                            << "2";
        QTest::newRow("negative") << -1234567.891 << 2 << "en_US"
                                  << "-1,234,567.89";
        QTest::newRow("german marks") << 1234.5 << 2 << "de_DE"
                                      << "1.234,5";
        // French groups thousands with U+202F, a narrow no-break space, written as an escape
        // because it looks like an ordinary space in source.
        QTest::newRow("french") << 1234.5 << 1 << "fr_FR" << QStringLiteral("1\u202f234,5");
    }
    void number()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::number(value, digits, QLocale(locale)), expected);
    }

    // Start and length mark the number inside the text, with sign and group marks counted in but
    // currency and unit left out. In $-1,234,567.89 the span starts at 1, after the dollar sign,
    // and covers 13 characters.
    void findNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("start"); // -1: no number
        QTest::addColumn<int>("length");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("fractionDigits");
        QTest::newRow("unit after") << "12.5 ms"
                                    << "en_US" << 0 << 4 << 12.5 << 1;
        QTest::newRow("words after") << "5 now"
                                     << "en_US" << 0 << 1 << 5.0 << 0;
        QTest::newRow("currency, sign, grouping") << "$-1,234,567.89"
                                                  << "en_US" << 1 << 13 << -1234567.89 << 2;
        QTest::newRow("sticks to the unit") << "21°C"
                                            << "en_US" << 0 << 2 << 21.0 << 0;
        QTest::newRow("text before") << "up 3 today"
                                     << "en_US" << 3 << 1 << 3.0 << 0;
        QTest::newRow("german marks") << "1.234,5 kg"
                                      << "de_DE" << 0 << 7 << 1234.5 << 1;
        QTest::newRow("french grouping") << QStringLiteral("€1\u202f234,25") << "fr_FR" << 1 << 8 << 1234.25 << 2;
        // Exponents aren't read: the span ends before the E, so the value is 5, not 5000.
        QTest::newRow("no exponent") << "5E3"
                                     << "en_US" << 0 << 1 << 5.0 << 0;
        QTest::newRow("no digit") << "n/a"
                                  << "en_US" << -1 << 0 << 0.0 << 0;
        QTest::newRow("empty") << ""
                               << "en_US" << -1 << 0 << 0.0 << 0;
    }
    void findNumber()
    {
        QFETCH(QString, text);
        QFETCH(QString, locale);
        QFETCH(int, start);
        const auto span = Fmt::findNumber(text, QLocale(locale));
        QCOMPARE(span.has_value(), start >= 0);
        // Rows without a number end here, so the zeros in their other columns are placeholders
        // that don't get compared.
        if (!span)
            return;
        QCOMPARE(span->start, start);
        // QTEST looks up the named column by the type of its first argument, so the length is cast
        // to match the int column.
        QTEST(int(span->length), "length");
        QTEST(span->value, "value");
        QTEST(span->fractionDigits, "fractionDigits");
    }

    // Partial units are cut: 3 h 20 min ahead is in 3 hours. About a day either way turns into a
    // word, as 31 hours ahead does, not a count.
    void relative_data()
    {
        QTest::addColumn<qint64>("secondsAhead");
        QTest::addColumn<QString>("expected");
        QTest::newRow("now") << qint64(0) << "now";
        QTest::newRow("in 3 hours") << qint64(3 * 3600 + 1200) << "in 3 hours";
        QTest::newRow("tomorrow") << qint64(31 * 3600) << "tomorrow";
        QTest::newRow("yesterday") << qint64(-25 * 3600) << "yesterday";
        QTest::newRow("in 3 days") << qint64(3 * 86400) << "in 3 days";
        QTest::newRow("5 minutes ago") << qint64(-5 * 60 - 10) << "5 minutes ago";
    }
    void relative()
    {
        QFETCH(qint64, secondsAhead);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::relative(now.addSecs(secondsAhead), now, QLocale("en_US")), expected);
    }

    void mediumDate()
    {
        // Pins local time to UTC: 17:00 UTC is already January 6 in zones seven or more hours
        // ahead, which would break the expected day if local time were used.
        qputenv("TZ", "UTC");
        const QDateTime d(QDate(2026, 1, 5), QTime(17, 0), Qt::UTC);
        QCOMPARE(Fmt::date(d, Fmt::DateStyle::medium, Fmt::DateStyle::none, QLocale("en_US")),
                 QStringLiteral("Jan 5, 2026"));
        // Compares just the start, leaving the wording of the time that follows the date open.
        QVERIFY(Fmt::date(d, Fmt::DateStyle::full, Fmt::DateStyle::shortStyle, QLocale("en_US"))
                    .startsWith(QStringLiteral("Monday, January 5, 2026")));
    }

    // Counts are in characters as a reader sees them, not in UTF-16 units. The ellipsis comes on
    // top of the count and appears when something was cut off, so text of exactly the allowed
    // length stays as it is.
    void graphemes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("truncated");
        QTest::newRow("short") << "abc" << 5 << "abc"
                               << "abc";
        QTest::newRow("exact") << "abcde" << 5 << "abcde"
                               << "abcde";
        QTest::newRow("long") << "abcdef" << 3 << "abc" << QStringLiteral("abc\u2026");
        // Three emoji held together by two zero-width joiners: 8 UTF-16 units that count as one
        // character. Cutting by units would split the family or a surrogate pair.
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("emoji kept whole") << (family + family + "x") << 1 << family << (family + QChar(0x2026));
        const QString accented = QStringLiteral("e\u0301");
        QTest::newRow("combining mark") << (accented + "b") << 1 << accented << (accented + QChar(0x2026));
        QTest::newRow("zero") << "abc" << 0 << "" << QStringLiteral("\u2026");
    }
    void graphemes()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, prefix);
        QFETCH(QString, truncated);
        QCOMPARE(Fmt::prefix(text, count), prefix);
        QCOMPARE(Fmt::truncated(text, count), truncated);
    }
    void tildeHome_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the home itself") << "/home/al"
                                         << "/home/al"
                                         << "~";
        QTest::newRow("inside") << "/home/al/Downloads"
                                << "/home/al"
                                << "~/Downloads";
        // The home is a plain string prefix of this path, so a match must also end at a folder
        // boundary.
        QTest::newRow("a longer name is another folder") << "/home/alice/Downloads"
                                                         << "/home/al"
                                                         << "/home/alice/Downloads";
        QTest::newRow("home with a slash") << "/home/al/x"
                                           << "/home/al/"
                                           << "~/x";
        QTest::newRow("elsewhere") << "/tmp/a"
                                   << "/home/al"
                                   << "/tmp/a";
        // An empty home is a prefix of any string and must not turn the path into a tilde path.
        QTest::newRow("no home") << "/tmp/a"
                                 << ""
                                 << "/tmp/a";
    }
    void tildeHome()
    {
        QFETCH(QString, path);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::tildeHome(path, home), expected);
    }
};

HALVANE_TEST_MAIN(TestFmt)
#include "tst_fmt.moc"
