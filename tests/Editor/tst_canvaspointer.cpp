#include "Editor/CanvasPointer.h"
#include "Editor/ShotCanvas.h"
#include "EditorFixture.h"

// The pointer over a shown 800 × 500 canvas: headlines take drags with the select tool only,
// after 10 points, clamped to the canvas; other presses go to the shot's input.
class CanvasPointerTest : public QObject {
    Q_OBJECT

    static constexpr QSizeF shown{800, 500};

private slots:
    void headlineDrags_data()
    {
        QTest::addColumn<Shot::Tool>("tool");
        QTest::addColumn<QPointF>("by");
        QTest::addColumn<QPointF>("centre"); // the headline's centre afterwards, in canvas fractions
        QTest::newRow("under 10 points stays") << Shot::Tool::select << QPointF(6, 6) << QPointF(0.5, 0.3);
        QTest::newRow("moves by the drag") << Shot::Tool::select << QPointF(80, 100) << QPointF(0.6, 0.5);
        QTest::newRow("stops at the edge") << Shot::Tool::select << QPointF(-900, -200) << QPointF(0, 0);
        QTest::newRow("other tools draw instead") << Shot::Tool::rect << QPointF(80, 100) << QPointF(0.5, 0.3);
    }

    void headlineDrags()
    {
        QFETCH(Shot::Tool, tool);
        QFETCH(QPointF, by);
        QFETCH(QPointF, centre);
        DocFixture f(false);
        f.doc->load(picture(1600, 1000));
        f.doc->addText();
        // Over the shot, where other tools draw.
        QList<Shot::TextLayer> texts = f.doc->texts();
        texts.first().y = 0.3;
        f.doc->setTexts(texts);
        f.doc->setSelectedText({});
        f.doc->setTool(tool);
        CanvasPointer pointer(*f.doc);
        pointer.setSize(shown);
        const QPointF start = ShotCanvas::headlineRects(*f.doc, shown).first().center();
        pointer.press(start, false);
        pointer.move(start + by / 2, false);
        pointer.release(start + by);
        const Shot::TextLayer layer = f.doc->texts().first();
        QCOMPARE(QPointF(layer.x, layer.y), centre);
        const bool dragged = tool == Shot::Tool::select && by.manhattanLength() > 12;
        QCOMPARE(f.doc->selectedText() == layer.id, dragged);
        QCOMPARE(f.doc->annotations().size(), tool == Shot::Tool::rect ? 1 : 0);
    }
};

HALVANE_TEST_GUI_MAIN(CanvasPointerTest)
#include "tst_canvaspointer.moc"
