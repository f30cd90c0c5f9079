/*
 * Checks which texts Color::fromHex reads as a colour and which it refuses. The rows made in
 * parses_data() reach parses() one at a time through QFETCH, and -1 in the number column stands
 * for a refusal. An accepted colour must also be opaque.
 */
#include "TestHome.h"

#include "Widgets/HexColor.h"

class HexColorTest : public QObject {
    Q_OBJECT

private slots:
    void parses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rgb"); // -1: no colour
        QTest::newRow("short with hash") << "#ABC" << 0xaabbcc;
        QTest::newRow("long without hash") << "aabbcc" << 0xaabbcc;
        QTest::newRow("blanks around") << "  #1E90FF\n"
                                       << 0x1e90ff;
        QTest::newRow("mixed case") << "#1e90Ff" << 0x1e90ff;
        // The sign counts as one of the six characters, so five digits follow it and the value is
        // 0x12345.
        QTest::newRow("plus and five") << "+12345" << 0x012345;
        QTest::newRow("minus and zeros") << "-00000" << 0x000000;
        QTest::newRow("minus and digits") << "-12345" << -1;
        QTest::newRow("two hashes") << "##abc" << -1;
        QTest::newRow("five digits") << "#12345" << -1;
        QTest::newRow("seven digits") << "#1234567" << -1;
        QTest::newRow("four digits") << "#1234" << -1;
        QTest::newRow("eight digits") << "#11223344" << -1;
        QTest::newRow("lone hash") << "#" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("not hex") << "#ggg" << -1;
        QTest::newRow("sign in three") << "+12" << -1;
        QTest::newRow("0x prefix") << "0x12ab" << -1;
        QTest::newRow("inner blank") << "#12 345" << -1;
        QTest::newRow("blank after hash") << "# 12345" << -1;
    }
    void parses()
    {
        QFETCH(QString, text);
        QFETCH(int, rgb);
        const auto color = Color::fromHex(text);
        // Black is 0 and counts as a colour, so the test is >= 0, not > 0.
        QCOMPARE(color.has_value(), rgb >= 0);
        if (color) {
            // rgb() carries alpha 255 in its top byte, which the mask removes.
            QCOMPARE(color->rgb() & 0xffffff, QRgb(rgb));
            QCOMPARE(color->alpha(), 255);
        }
    }
};

HALVANE_TEST_MAIN(HexColorTest)
#include "tst_hexcolor.moc"
