#include "TestHome.h"
#include "Usage/Needle.h"

#include <QTest>

// The prefilter's search runs in rounds of 32 and 16 starts and then byte by byte: a needle
// must be found wherever it sits, across each round's edges, and a near miss never.
class TestNeedle : public QObject {
    Q_OBJECT

private slots:
    void foundAtEveryPlace_data()
    {
        QTest::addColumn<QByteArray>("needle");
        QTest::newRow("usage key") << QByteArray("\"usage\"");
        QTest::newRow("codex type") << QByteArray("token_count");
        QTest::newRow("two bytes") << QByteArray("zq");
    }

    void foundAtEveryPlace()
    {
        QFETCH(QByteArray, needle);
        const Needle search(needle);
        for (int length = int(needle.size()); length <= 100; ++length) {
            for (int at = 0; at + needle.size() <= length; ++at) {
                QByteArray haystack(length, 'a');
                haystack.replace(at, needle.size(), needle);
                QVERIFY2(search.foundIn(haystack), qPrintable(QStringLiteral("length %1, at %2").arg(length).arg(at)));
                // The same place with the needle's last byte changed: only a partial match is left.
                haystack[at + needle.size() - 1] = 'b';
                QVERIFY2(!search.foundIn(haystack), qPrintable(QStringLiteral("length %1, at %2").arg(length).arg(at)));
                // The needle cut off by the haystack's end.
                QVERIFY(!search.foundIn(QByteArrayView(haystack).first(at + needle.size() - 1)));
            }
        }
    }
};

HALVANE_TEST_MAIN(TestNeedle)
#include "tst_needle.moc"
