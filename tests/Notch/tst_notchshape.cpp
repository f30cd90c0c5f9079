/*
 * Checks the notch outline as a list of segments and as SVG path text. It runs from the top left
 * corner down, along the bottom and up to the top right. The top corners flare outwards, so the
 * body is narrower than the rectangle by the top radius on each side.
 */
#include "Notch/NotchShape.h"
#include "TestHome.h"

class TestNotchShape : public QObject {
    Q_OBJECT

private slots:
    void points_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("radius"); // the bottom corner radius actually drawn
        QTest::newRow("closed notch") << QRectF(0, 0, 196, 32) << 8.0 << 10.0 << 10.0;
        // The radius drawn is the least of the bottom radius, half the height below the top curve
        // and half the body's width: here (20 - 8) / 2 = 6, in the next row (30 - 16) / 2 = 7.
        QTest::newRow("low shape caps the radius") << QRectF(0, 0, 196, 20) << 8.0 << 10.0 << 6.0;
        QTest::newRow("narrow shape caps the radius") << QRectF(0, 0, 30, 300) << 8.0 << 28.0 << 7.0;
        QTest::newRow("open at 1.2") << QRectF(10, 0, 816, 360) << 12.0 << 33.6 << 33.6;
    }

    void points()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(double, radius);
        const NotchShape shape{top, bottom};
        const auto s = shape.segments(rect);
        // A failed QCOMPARE leaves the function, so the indexing below never runs on a shorter
        // list.
        QCOMPARE(s.size(), 8);
        const double l = rect.left(), r = rect.right(), b = rect.bottom();
        QCOMPARE(s[0].to, rect.topLeft());
        QCOMPARE(s[1].to, QPointF(l + top, top));
        QCOMPARE(*s[1].control, QPointF(l + top, 0));
        QCOMPARE(s[2].to, QPointF(l + top, b - radius));
        QCOMPARE(s[3].to, QPointF(l + top + radius, b));
        QCOMPARE(*s[3].control, QPointF(l + top, b));
        QCOMPARE(s[4].to, QPointF(r - top - radius, b));
        QCOMPARE(s[5].to, QPointF(r - top, b - radius));
        QCOMPARE(s[6].to, QPointF(r - top, top));
        QCOMPARE(s[7].to, rect.topRight());
        QCOMPARE(*s[7].control, QPointF(r - top, 0));
    }

    void svgPath()
    {
        const NotchShape shape{8, 10};
        // The radius stays 10, as (30 - 8) / 2 = 11 leaves room for it, so the sides end at y 20.
        QCOMPARE(shape.svgPath(QRectF(0, 0, 100, 30)),
                 QStringLiteral("M 0.00 0.00 Q 8.00 0.00 8.00 8.00 L 8.00 20.00 Q 8.00 30.00 18.00 30.00 L 82.00 30.00 "
                                "Q 92.00 30.00 92.00 20.00 L 92.00 8.00 Q 92.00 0.00 100.00 0.00 Z"));
    }
};

HALVANE_TEST_MAIN(TestNotchShape)
#include "tst_notchshape.moc"
