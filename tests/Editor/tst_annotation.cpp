/*
 * Checks a single mark's geometry and values with no document around it: marks are built by make
 * and asked directly whether a point hits them, what rectangle they span, where they go when moved
 * and how their kind is spelled. Points are fractions of the shot, and the hit table also passes
 * the shot's aspect, width over height, since a vertical fraction is a different distance on a
 * wide shot. The last table asks AnnotatedShot for the black or white that goes with a colour.
 */
#include "Editor/AnnotatedShot.h"
#include "Editor/Annotation.h"
#include "TestHome.h"

class AnnotationTest : public QObject {
    Q_OBJECT

    static Annotation make(Shot::Tool kind, QList<QPointF> points, double width = 5, double fontSize = 28,
                           QString text = {})
    {
        Annotation a;
        a.kind = kind;
        a.points = std::move(points);
        a.width = width;
        a.fontSize = fontSize;
        a.text = std::move(text);
        return a;
    }

private slots:
    void hit_data()
    {
        QTest::addColumn<Annotation>("mark");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<bool>("hit");
        // At width 4 the edge lies between 0.02 and 0.03 from the line. With aspect 2, 0.03 of the
        // height counts as 0.03 / 2 = 0.015 widths, so the point missed on a square shot is a hit
        // on a wide one.
        const Annotation line = make(Shot::Tool::line, {{0.1, 0.5}, {0.9, 0.5}}, 4);
        QTest::newRow("line within the stroke tolerance") << line << QPointF(0.5, 0.52) << 1.0 << true;
        QTest::newRow("line just past it") << line << QPointF(0.5, 0.53) << 1.0 << false;
        // The distance is to the segment, not to the endless line through it: this point is level
        // with the line but 0.05 past its end.
        QTest::newRow("line beyond its end") << line << QPointF(0.95, 0.5) << 1.0 << false;
        // y is measured in widths: on a wide shot the same fraction is a shorter distance.
        QTest::newRow("line on a wide shot") << line << QPointF(0.5, 0.53) << 2.0 << true;
        QTest::newRow("arrow of one point, at it") << make(Shot::Tool::arrow, {{0.3, 0.3}}) << QPointF(0.31, 0.3) << 1.0 << true;
        QTest::newRow("arrow without points, at the origin") << make(Shot::Tool::arrow, {}) << QPointF(0.01, 0.01) << 1.0 << true;
        // A pen is tested segment by segment, and one point makes no segment, so it misses even
        // exactly on the point. An arrow takes that point as both its ends and is hit.
        QTest::newRow("one-point pen, at it") << make(Shot::Tool::pen, {{0.5, 0.5}}) << QPointF(0.5, 0.5) << 1.0 << false;
        QTest::newRow("two-point pen as a line") << make(Shot::Tool::pen, {{0.1, 0.5}, {0.9, 0.5}}, 4) << QPointF(0.5, 0.52) << 1.0 << true;
        QTest::newRow("pen between its points") << make(Shot::Tool::highlighter, {{0.1, 0.1}, {0.5, 0.1}, {0.5, 0.9}}) << QPointF(0.51, 0.5) << 1.0 << true;
        // An empty text is 2 font sizes wide: 0.056 at fontSize 28, grown by 0.02.
        const Annotation empty = make(Shot::Tool::text, {{0.5, 0.5}}, 5, 28);
        // Font sizes are thousandths of the shot's width: 2 × 28 / 1000 = 0.056. With the 0.02
        // margin the right edge is 0.076 past the anchor, so 0.075 hits and 0.077 misses.
        QTest::newRow("empty text inside its box") << empty << QPointF(0.5 + 0.056 + 0.019, 0.5) << 1.0 << true;
        QTest::newRow("empty text past its box") << empty << QPointF(0.5 + 0.056 + 0.021, 0.5) << 1.0 << false;
        QTest::newRow("text box starts at the anchor") << empty << QPointF(0.5 - 0.021, 0.5) << 1.0 << false;
        const Annotation longText = make(Shot::Tool::text, {{0.1, 0.5}}, 5, 28, QStringLiteral("abcdefghij"));
        QTest::newRow("long text grows with its letters") << longText << QPointF(0.1 + 0.16, 0.5) << 1.0 << true;
        // A step's box is centred: 1.4 font sizes wide, as tall on screen.
        const Annotation step = make(Shot::Tool::step, {{0.5, 0.5}}, 5, 100);
        QTest::newRow("step left of centre") << step << QPointF(0.5 - 0.07 - 0.019, 0.5) << 1.0 << true;
        QTest::newRow("step past its box") << step << QPointF(0.5 - 0.07 - 0.021, 0.5) << 1.0 << false;
        // Half the box is 0.07 widths. At aspect 2 that is 0.14 of the height, and 0.159 still
        // falls within the 0.02 margin.
        QTest::newRow("step box square on a wide shot") << step << QPointF(0.5, 0.5 + 0.14 + 0.019) << 2.0 << true;
        // The corners are given right to left, so the hit test must order them first: the box
        // spans 0.1 to 0.6 and its grown edge is 0.62.
        const Annotation box = make(Shot::Tool::rect, {{0.6, 0.2}, {0.1, 0.5}}, 200);
        QTest::newRow("box ignores the stroke width") << box << QPointF(0.63, 0.3) << 1.0 << false;
        QTest::newRow("box grown by 2 %") << box << QPointF(0.619, 0.3) << 1.0 << true;
    }
    void hit()
    {
        QFETCH(Annotation, mark);
        QFETCH(QPointF, point);
        QFETCH(double, aspect);
        QFETCH(bool, hit);
        QCOMPARE(mark.hit(point, aspect), hit);
    }

    void rectAndMoved()
    {
        const Annotation a = make(Shot::Tool::rect, {{0.6, 0.2}, {0.1, 0.5}});
        const QRectF r = a.rect();
        QCOMPARE(r.x(), 0.1);
        QCOMPARE(r.y(), 0.2);
        QVERIFY(qFuzzyCompare(r.width(), 0.5));
        QVERIFY(qFuzzyCompare(r.height(), 0.3));
        // One point gives an empty rectangle that keeps its place; no points give the null
        // rectangle at the origin.
        QCOMPARE(make(Shot::Tool::pen, {{0.4, 0.7}}).rect(), QRectF(0.4, 0.7, 0, 0));
        QCOMPARE(make(Shot::Tool::pen, {}).rect(), QRectF());

        // Moving shifts every point by the same offset and keeps the id, so a selection held by id
        // still finds the mark.
        const Annotation moved = a.moved(QSizeF(0.1, -0.1));
        QCOMPARE(moved.id, a.id);
        QCOMPARE(moved.points, (QList<QPointF>{{0.7, 0.1}, {0.2, 0.4}}));
        QCOMPARE(moved.width, a.width);
        QVERIFY(!(moved == a));
        Annotation copy = a;
        QVERIFY(copy == a);
        copy.id = QUuid::createUuid();
        QVERIFY(!(copy == a)); // the id alone tells two marks apart
    }

    void kindRawValues()
    {
        for (Shot::Tool kind : Annotation::allKinds())
            QCOMPARE(Annotation::kindFromRaw(Annotation::raw(kind)), kind);
        // Select and crop are tools that leave no mark, so they are not among the kinds and their
        // names are refused below. Names match by case too.
        QCOMPARE(Annotation::allKinds().size(), 11);
        QCOMPARE(Annotation::raw(Shot::Tool::highlighter), QStringLiteral("highlighter"));
        QVERIFY(!Annotation::kindFromRaw(QStringLiteral("select")));
        QVERIFY(!Annotation::kindFromRaw(QStringLiteral("crop")));
        QVERIFY(!Annotation::kindFromRaw(QStringLiteral("Arrow")));
    }

    void contrast_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("yellow") << QColor::fromRgbF(1, 0.8f, 0) << QColor(Qt::black);
        QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("dark blue") << QColor::fromRgbF(0.05f, 0.1f, 0.45f) << QColor(Qt::white);
        QTest::newRow("the palette's red") << QColor::fromRgbF(1, 0.27f, 0.27f) << QColor(Qt::white);
        // A colour that isn't valid still gets an answer, the same white as a dark one.
        QTest::newRow("invalid") << QColor() << QColor(Qt::white);
    }
    void contrast()
    {
        QFETCH(QColor, color);
        QFETCH(QColor, expected);
        QCOMPARE(AnnotatedShot::contrast(color), expected);
    }
};

HALVANE_TEST_MAIN(AnnotationTest)
#include "tst_annotation.moc"
