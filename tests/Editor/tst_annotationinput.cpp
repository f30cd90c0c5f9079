/*
 * Plays whole drags into AnnotationInput and reads the outcome from a real document. Each test
 * makes a DocFixture, loads a 400 × 200 picture and picks a tool, gives the input the shown size,
 * then sends changed for the movement and ended for the release. The input divides points by that
 * size, so the document holds fractions: (100, 100) becomes (0.25, 0.5). The tool set on the
 * document decides whether a drag draws, moves, places or crops.
 */
#include "Editor/AnnotationInput.h"
#include "EditorFixture.h"

#include <cmath>

// A path of one point is a click, its start also being its end. A path needs at least that one
// point, since run reads the first and the last.
struct Drag {
    QList<QPointF> path; // start, moves…, end
    bool shift = false;
};
Q_DECLARE_METATYPE(Drag)

// Drags on a 400 × 200 shot (aspect 2), in points of the shot as shown.
class AnnotationInputTest : public QObject {
    Q_OBJECT

    static constexpr QSizeF shown{400, 200};

    static void run(AnnotationInput& input, const Drag& drag)
    {
        // The start itself is sent first, as the press, and each later call repeats the start
        // beside the current point. Shift goes with changed alone; ended takes just the release
        // point.
        for (qsizetype i = 0; i < drag.path.size(); ++i)
            input.changed(drag.path.first(), drag.path[i], drag.shift);
        input.ended(drag.path.last());
    }

    // A document with a 400 × 200 picture and nothing else.
    static void prepare(DocFixture& f, Shot::Tool tool)
    {
        f.doc->load(picture(400, 200));
        f.doc->setTool(tool);
    }

    // The mark's size on screen.
    static QSizeF onScreen(const Annotation& a) { return QSizeF(a.rect().width() * shown.width(), a.rect().height() * shown.height()); }

private slots:

    void drawing_data()
    {
        QTest::addColumn<Shot::Tool>("tool");
        QTest::addColumn<Drag>("drag");
        QTest::addColumn<bool>("kept");
        QTest::newRow("4-point box dropped") << Shot::Tool::rect << Drag{{{100, 100}, {104, 104}}} << false;
        QTest::newRow("4.5 points wide kept") << Shot::Tool::rect << Drag{{{100, 100}, {104.5, 101}}} << true;
        QTest::newRow("4.5 points tall kept") << Shot::Tool::arrow << Drag{{{100, 100}, {101, 104.5}}} << true;
        QTest::newRow("flat horizontal line kept") << Shot::Tool::line << Drag{{{50, 80}, {150, 80}}} << true;
        QTest::newRow("click leaves nothing") << Shot::Tool::arrow << Drag{{{50, 80}}} << false;
        QTest::newRow("tiny pen stroke dropped") << Shot::Tool::pen << Drag{{{50, 80}, {52, 81}, {53, 82}}} << false;
    }

    void drawing()
    {
        QFETCH(Shot::Tool, tool);
        QFETCH(Drag, drag);
        QFETCH(bool, kept);
        DocFixture f(false);
        prepare(f, tool);
        AnnotationInput input(*f.doc);
        input.setSize(shown);
        run(input, drag);
        // The draft must be gone whether the mark was kept or dropped, or an abandoned shape would
        // stay on the canvas.
        QVERIFY(!f.doc->hasDraft());
        QCOMPARE(f.doc->annotations().size(), kept ? 1 : 0);
        if (kept) {
            QCOMPARE(f.doc->selection(), f.doc->annotations().first().id);
            QCOMPARE(f.doc->annotations().first().color, f.doc->color());
        }
    }

    void shiftConstrains_data()
    {
        QTest::addColumn<Shot::Tool>("tool");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<QSizeF>("expectedOnScreen"); // the end minus the start, in points
        // 80 across and 30 down: the square takes the longer side both ways.
        QTest::newRow("rectangle is a square on screen") << Shot::Tool::rect << QPointF(180, 130) << QSizeF(80, 80);
        // The drag goes 30 left and 60 up; the longer side sets both, and each side keeps its own
        // direction.
        QTest::newRow("square upwards and left") << Shot::Tool::blur << QPointF(70, 40) << QSizeF(-60, -60);
        // 100 across and 20 down snaps flat; 100 across and 90 down snaps to 45°.
        QTest::newRow("arrow snaps to 0°") << Shot::Tool::arrow << QPointF(200, 120) << QSizeF(std::hypot(100, 20), 0);
        // A drag of 100 by 90 points at about 42°, nearest to 45°. Its length of about 134.5 is
        // kept, not its shadow on the new direction, which leaves about 95.1 each way.
        QTest::newRow("arrow snaps to 45°") << Shot::Tool::arrow << QPointF(200, 190)
                                            << QSizeF(std::hypot(100, 90) / std::sqrt(2.0), std::hypot(100, 90) / std::sqrt(2.0));
        QTest::newRow("line snaps to 90°") << Shot::Tool::line << QPointF(110, 180) << QSizeF(0, std::hypot(10, 80));
    }

    void shiftConstrains()
    {
        QFETCH(Shot::Tool, tool);
        QFETCH(QPointF, end);
        QFETCH(QSizeF, expectedOnScreen);
        DocFixture f(false);
        prepare(f, tool);
        AnnotationInput input(*f.doc);
        input.setSize(shown);
        const QPointF start(100, 100);
        // The drag is left without its end, so that the draft is still there to be read.
        input.changed(start, end, true);
        const QList<QPointF> points = f.doc->draft()->points;
        QCOMPARE(points.size(), 2);
        const QPointF d = points[1] - points[0];
        // Each axis is scaled back by its own side before comparing: a square of 80 points is
        // stored as 0.2 by 0.4. The small tolerance takes up the rounding of that trip.
        QVERIFY2(std::abs(d.x() * shown.width() - expectedOnScreen.width()) < 1e-6, qPrintable(QString::number(d.x() * shown.width())));
        QVERIFY2(std::abs(d.y() * shown.height() - expectedOnScreen.height()) < 1e-6, qPrintable(QString::number(d.y() * shown.height())));
    }

    void selectPicksTopmostAndMoves()
    {
        DocFixture f(false);
        prepare(f, Shot::Tool::select);
        const Annotation below = mark(Shot::Tool::rect, {{0.2, 0.2}, {0.6, 0.6}});
        const Annotation above = mark(Shot::Tool::rect, {{0.3, 0.3}, {0.7, 0.7}});
        // The later mark in the list lies on top, so it is the one picked where both are hit.
        f.doc->setAnnotations({below, above});
        f.doc->setSelectedText(QUuid::createUuid());
        AnnotationInput input(*f.doc);
        input.setSize(shown);
        // (0.4, 0.4) lies inside both.
        run(input, {{{160, 80}, {200, 100}}});
        QCOMPARE(f.doc->selection(), above.id);
        QVERIFY(f.doc->selectedText().isNull());
        QCOMPARE(f.doc->annotations()[0], below);
        QCOMPARE(f.doc->annotations()[1], above.moved(QSizeF(0.1, 0.1)));
    }

    void clicksWithSelect()
    {
        DocFixture f(false);
        prepare(f, Shot::Tool::select);
        const Annotation box = mark(Shot::Tool::rect, {{0.2, 0.2}, {0.6, 0.6}});
        f.doc->setAnnotations({box});
        AnnotationInput input(*f.doc);
        input.setSize(shown);
        // This is (80, 80), on the box's left edge. A click selects the mark and must leave its
        // points exactly as they were.
        run(input, {{{0.2 * 400, 0.4 * 200}}});
        QCOMPARE(f.doc->selection(), box.id);
        QCOMPARE(f.doc->annotations(), QList<Annotation>{box});

        f.doc->setSelectedText(QUuid::createUuid());
        // At (0.975, 0.95) the point is well outside the box, and a press on nothing clears both
        // selections, the mark's and the headline's.
        run(input, {{{390, 190}}});
        QVERIFY(f.doc->selection().isNull());
        QVERIFY(f.doc->selectedText().isNull());
        QCOMPARE(f.doc->annotations(), QList<Annotation>{box});
    }

    void placesTextAndSteps()
    {
        DocFixture f(false);
        prepare(f, Shot::Tool::text);
        f.doc->setStrokeWidth(8);
        AnnotationInput input(*f.doc);
        input.setSize(shown);
        // A text has one anchor, so the path before the release doesn't matter: (200, 100) gives
        // (0.5, 0.5). Its font size comes from the stroke width, 2 × 8 + 22 = 38.
        run(input, {{{40, 40}, {200, 100}}});
        QCOMPARE(f.doc->annotations().size(), 1);
        const Annotation text = f.doc->annotations().first();
        QCOMPARE(text.kind, Shot::Tool::text);
        QCOMPARE(text.points, QList<QPointF>{QPointF(0.5, 0.5)}); // where released
        QCOMPARE(text.text, QStringLiteral("Text"));
        QCOMPARE(text.fontSize, 2 * 8.0 + 22);
        QCOMPARE(f.doc->selection(), text.id);
        // Placing a text hands over to the select tool, while the step tool stays on, so that
        // several numbers can be set in a row.
        QCOMPARE(f.doc->tool(), Shot::Tool::select);

        // The one mark present carries the number 3, which tells numbering on from it (4, then 5)
        // apart from counting the marks, which would give 2.
        Annotation three = mark(Shot::Tool::step, {{0.1, 0.1}});
        three.number = 3;
        f.doc->setAnnotations({three});
        f.doc->setTool(Shot::Tool::step);
        run(input, {{{100, 100}}});
        run(input, {{{120, 100}}});
        QCOMPARE(f.doc->annotations().size(), 3);
        QCOMPARE(f.doc->annotations()[1].number, 4);
        QCOMPARE(f.doc->annotations()[2].number, 5);
        QCOMPARE(f.doc->tool(), Shot::Tool::step);
    }

    void crop()
    {
        DocFixture f(false);
        prepare(f, Shot::Tool::crop);
        AnnotationInput input(*f.doc);
        input.setSize(shown);
        // A click has no area, so the crop stays the whole picture and the tool stays on for
        // another try.
        run(input, {{{100, 100}}});
        QCOMPARE(f.doc->crop(), QRectF(0, 0, 1, 1));
        QCOMPARE(f.doc->tool(), Shot::Tool::crop);
        QVERIFY(!input.cropRect());

        // Dragged from the lower right to the upper left, the rectangle is still ordered: (100,
        // 50) is the corner at (0.25, 0.25), and 200 by 100 points is half of each side. The input
        // holds this pending rectangle until the drag ends.
        input.changed({300, 150}, {100, 50}, false);
        QCOMPARE(*input.cropRect(), QRectF(0.25, 0.25, 0.5, 0.5));
        input.ended({100, 50});
        QVERIFY(!input.cropRect());
        QCOMPARE(f.doc->crop(), QRectF(0.25, 0.25, 0.5, 0.5));
        QCOMPARE(f.doc->tool(), Shot::Tool::select);
    }

    void penStrokesAreThinnedAtTheEnd()
    {
        DocFixture f(false);
        prepare(f, Shot::Tool::pen);
        AnnotationInput input(*f.doc);
        input.setSize(shown);
        // In fractions the across values are 0, 0.0005, 0.25, 0.251 and 0.5. The second and fourth
        // lie within 0.002 of the point kept before them and go; the last stays as the stroke's
        // end.
        run(input, {{{0, 100}, {0.2, 100}, {100, 100}, {100.4, 100}, {200, 150}}});
        QCOMPARE(f.doc->annotations().first().points,
                 (QList<QPointF>{{0, 0.5}, {0.25, 0.5}, {0.5, 0.75}}));
    }

    void simplify_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QList<QPointF>>("kept");
        QTest::newRow("empty") << QList<QPointF>{} << QList<QPointF>{};
        // A lone point is first and last at once and must not come back twice.
        QTest::newRow("one point") << QList<QPointF>{{0.3, 0.3}} << QList<QPointF>{{0.3, 0.3}};
        QTest::newRow("all within 0.002 keeps first and last")
            << QList<QPointF>{{0.5, 0.5}, {0.501, 0.5}, {0.5, 0.5015}, {0.5012, 0.5012}}
            << QList<QPointF>{{0.5, 0.5}, {0.5012, 0.5012}};
        // 0.0015 is too near 0 and goes, 0.003 is far enough from 0 and stays, and 0.0045 stays as
        // the last. Measured from the neighbour instead, every step would be 0.0015 and a slow
        // stroke would lose all its middle points.
        QTest::newRow("measured from the last kept point")
            << QList<QPointF>{{0, 0}, {0.0015, 0}, {0.003, 0}, {0.0045, 0}}
            << QList<QPointF>{{0, 0}, {0.003, 0}, {0.0045, 0}};
    }

    void simplify()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QList<QPointF>, kept);
        QCOMPARE(AnnotationInput::simplify(points), kept);
    }
};

HALVANE_TEST_MAIN(AnnotationInputTest)
#include "tst_annotationinput.moc"
