/*
 * Checks the document's sizes, crops, headlines, marks and loading without drawing a canvas. Each
 * test builds its own DocFixture, drives the document through its setters and reads the result
 * back, so tests share no state. Positions and crops are fractions of the current picture, which
 * is why a crop has to rewrite the marks along with it. Data-driven tests take their rows from the
 * slot of the same name ending in _data. Tests that touch the history let the event loop run,
 * because changes are recorded later and not inside the setter.
 */
#include "EditorFixture.h"

class ShotDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void fitAndPresetSizes_data()
    {
        QTest::addColumn<QSize>("picture"); // empty: none
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<QSizeF>("canvas");
        // Without a picture the document counts as 1600 × 1000. The figures fit a margin of 0.09
        // of the canvas's short side: 1000 / (1 − 0.18) = 1219.5, rounded to 1220, and the same
        // 219.5 added to the width gives 1820.
        QTest::newRow("no picture") << QSize() << "auto" << false << QSizeF(1820, 1220);
        QTest::newRow("no picture, window frame") << QSize() << "auto" << true << QSizeF(1820, 1276);
        QTest::newRow("2880 × 1800") << QSize(2880, 1800) << "auto" << false << QSizeF(3275, 2195);
        // The picture's long side counts as 3200 at most: 5120 × 2880 becomes 3200 × 1800. The
        // height then equals the row above, so the margin of 395 does too, and 3200 + 395 = 3595.
        QTest::newRow("5120 × 2880 capped") << QSize(5120, 2880) << "auto" << false << QSizeF(3595, 2195);
        // The frame's bar measures 3.5 % of the shot's width: 112 for 3200 here, 56 for 1600 in
        // the second row. It is added after the margin is worked out, so the width stays at 3595.
        QTest::newRow("frame adds to the height only") << QSize(5120, 2880) << "auto" << true << QSizeF(3595, 2307);
        QTest::newRow("unknown preset fits") << QSize(2880, 1800) << "poster" << false << QSizeF(3275, 2195);
        // A fixed preset wins over both the picture's shape and the window frame: the frame is on
        // here and the height still isn't raised.
        QTest::newRow("fixed preset") << QSize(2880, 1800) << "story" << true << QSizeF(1080, 1920);
        // Every other size preset, each its own canvas.
        QTest::newRow("x") << QSize(2880, 1800) << "x" << false << QSizeF(1600, 900);
        QTest::newRow("square") << QSize(2880, 1800) << "square" << false << QSizeF(1080, 1080);
        QTest::newRow("portrait") << QSize(2880, 1800) << "portrait" << false << QSizeF(1080, 1350);
        QTest::newRow("linkedin") << QSize(2880, 1800) << "linkedin" << false << QSizeF(1200, 627);
        QTest::newRow("producthunt") << QSize(2880, 1800) << "producthunt" << false << QSizeF(1270, 760);
        QTest::newRow("og") << QSize(2880, 1800) << "og" << false << QSizeF(1200, 630);
    }
    void fitAndPresetSizes()
    {
        QFETCH(QSize, picture);
        QFETCH(QString, preset);
        QFETCH(bool, frame);
        QFETCH(QSizeF, canvas);
        DocFixture f;
        if (picture.isValid())
            f.doc->load(::picture(picture.width(), picture.height()));
        f.doc->setPreset(preset);
        f.doc->setWindowFrame(frame);
        QCOMPARE(f.doc->canvasSize(), canvas);
    }

    // Each side has its own floor of 200: 100 is lifted while 5000 stays. The custom size concerns
    // the canvas alone, so the picture's size keeps its stand-by value of 1600 × 1000.
    void customSizeHasAFloor()
    {
        DocFixture f;
        f.doc->setPreset(QStringLiteral("custom"));
        f.doc->setCustomSize(QSizeF(100, 5000));
        QCOMPARE(f.doc->canvasSize(), QSizeF(200, 5000));
        QCOMPARE(f.doc->pixelSize(), QSizeF(1600, 1000));
    }

    // A crop is given in fractions of what is visible now, and the marks are rewritten into the
    // new picture's fractions. Stroke widths are relative to the picture's width, so halving the
    // width turns 4 into 8 and the stroke looks as thick as before.
    void nestedCropsComposeAndCarryTheMarks()
    {
        DocFixture f;
        f.doc->load(picture(400, 200));
        f.doc->setAnnotations({mark(Shot::Tool::arrow, {{0.5, 0.5}, {1, 1}}, 4)});
        f.doc->applyCrop(QRectF(0.5, 0, 0.5, 1));
        const Annotation arrow = f.doc->annotations().first();
        QCOMPARE(arrow.points, (QList<QPointF>{{0, 0.5}, {1, 1}}));
        QCOMPARE(arrow.width, 8.0);
        QCOMPARE(f.doc->tool(), Shot::Tool::select);
        f.doc->applyCrop(QRectF(0.5, 0, 0.5, 1));
        // The second crop is taken inside the first: 0.5 + 0.5 × 0.5 = 0.75 from the left and 0.5
        // × 0.5 = 0.25 wide, which is 100 of the 400 pixels.
        QCOMPARE(f.doc->crop(), QRectF(0.75, 0, 0.25, 1));
        QCOMPARE(f.doc->pixelSize(), QSizeF(100, 200));
        QCOMPARE(f.doc->display().size(), QSize(100, 200));

        // Resetting runs the mapping backwards. After two crops the arrow's first point lies at x
        // = −1, outside the visible part, and comes back as 0.75 − 0.25 = 0.5. Points outside a
        // crop must therefore be kept and not clamped, or this would fail.
        f.doc->resetCrop();
        QCOMPARE(f.doc->crop(), QRectF(0, 0, 1, 1));
        const Annotation back = f.doc->annotations().first();
        QVERIFY(qFuzzyCompare(back.points[0].x(), 0.5));
        QVERIFY(qFuzzyCompare(back.points[1].y(), 1.0));
        QVERIFY(qFuzzyCompare(back.width, 4.0));
    }

    void tinyCropsAreIgnored_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("applied");
        // A side has to be longer than 0.02; exactly 0.02 is refused. The rectangle is first
        // turned the right way round and cut to the picture, so one drawn backwards counts and one
        // wholly outside has nothing left.
        QTest::newRow("2 % wide") << QRectF(0.2, 0.2, 0.02, 0.5) << false;
        QTest::newRow("2.1 % wide") << QRectF(0.2, 0.2, 0.021, 0.5) << true;
        QTest::newRow("drawn backwards") << QRectF(0.6, 0.6, -0.3, -0.3) << true;
        QTest::newRow("wholly outside") << QRectF(1.2, 0.2, 0.5, 0.5) << false;
    }
    void tinyCropsAreIgnored()
    {
        QFETCH(QRectF, rect);
        QFETCH(bool, applied);
        DocFixture f;
        f.doc->load(picture(400, 200));
        f.doc->applyCrop(rect);
        QCOMPARE(f.doc->crop() != QRectF(0, 0, 1, 1), applied);
        // An applied crop switches to the select tool; an ignored one leaves the tool as it was,
        // so the user can draw again at once.
        QCOMPARE(f.doc->tool() == Shot::Tool::select, applied);
    }

    void cropOutsideIsClipped()
    {
        DocFixture f;
        f.doc->load(picture(400, 200));
        // Vertically the rectangle runs from −0.5 to 0.5 and horizontally from 0.5 to 1.5; only
        // the part within 0 … 1 remains.
        f.doc->applyCrop(QRectF(0.5, -0.5, 1, 1));
        QCOMPARE(f.doc->crop(), QRectF(0.5, 0, 0.5, 0.5));
    }

    // The limit is on the position, not on the count: thirteen headlines exist in the end, while y
    // stops at 0.92 so that late ones stay on the canvas. A new headline is selected as soon as it
    // is added.
    void headlinesStackDownToALimit()
    {
        DocFixture f;
        f.doc->addText();
        QCOMPARE(f.doc->texts().first().y, 0.08);
        QCOMPARE(f.doc->texts().first().text, QStringLiteral("Your headline"));
        QCOMPARE(f.doc->selectedText(), f.doc->texts().first().id);
        for (int i = 1; i < 12; ++i)
            f.doc->addText();
        f.doc->addText();
        QCOMPARE(f.doc->texts().size(), 13);
        QCOMPARE(f.doc->texts().last().y, 0.92);
    }

    // The next number is the highest step number plus one, so 1, 2, 5 gives 6 and neither the gap
    // nor the order matters.
    void nextStep_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("next");
        QTest::newRow("none") << QList<int>{} << 1;
        QTest::newRow("gaps stay") << QList<int>{1, 2, 5} << 6;
        QTest::newRow("unordered") << QList<int>{4, 2} << 5;
    }
    void nextStep()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(int, next);
        DocFixture f;
        QList<Annotation> marks{mark(Shot::Tool::arrow, {{0, 0}, {1, 1}})};
        marks.first().number = 40; // not a step: doesn't count
        for (int n : numbers) {
            Annotation step = mark(Shot::Tool::step, {{0.5, 0.5}});
            step.number = n;
            marks << step;
        }
        f.doc->setAnnotations(marks);
        QCOMPARE(f.doc->nextStep(), next);
    }

    // A mark and a headline can be selected at the same time. Each delete takes one thing and
    // clears only its own selection, so the first call leaves the headline selected for the
    // second.
    void deleteRemovesTheMarkBeforeTheHeadline()
    {
        DocFixture f;
        const Annotation a = mark(Shot::Tool::rect, {{0.1, 0.1}, {0.2, 0.2}});
        f.doc->setAnnotations({a});
        f.doc->addText();
        f.doc->setSelection(a.id);
        f.doc->deleteSelection();
        QVERIFY(f.doc->annotations().isEmpty());
        QCOMPARE(f.doc->texts().size(), 1);
        QVERIFY(f.doc->selection().isNull());
        QVERIFY(!f.doc->selectedText().isNull());
        f.doc->deleteSelection();
        QVERIFY(f.doc->texts().isEmpty());
        QVERIFY(f.doc->selectedText().isNull());
    }

    void loadKeepsTheStyleAndEmptiesHistory()
    {
        DocFixture f;
        f.doc->load(picture(400, 200));
        QCoreApplication::processEvents(); // the load's own writes settle
        f.doc->setBackground(Shot::Background::makeGradient(4));
        f.doc->setPadding(0.2);
        f.doc->setPreset(QStringLiteral("square"));
        f.doc->setTilt(5);
        f.doc->setFormat(Shot::Format::jpeg);
        f.doc->setTool(Shot::Tool::pen);
        f.doc->setAnnotations({mark(Shot::Tool::pen, {{0, 0}, {1, 1}})});
        f.doc->applyCrop(QRectF(0, 0, 0.5, 0.5));
        // The changes above come without a turn of the event loop and are recorded together once
        // it is quiet, so this has to poll.
        QTRY_VERIFY(f.doc->canUndo());
        f.doc->setTilt(6);
        f.doc->undo(); // records the tilt first, then takes it back: history both ways
        QVERIFY(f.doc->canUndo());
        QVERIFY(f.doc->canRedo());
        QCoreApplication::processEvents();

        f.doc->load(picture(300, 300), QUrl::fromLocalFile(QStringLiteral("/tmp/second.png")));
        QCOMPARE(f.doc->background(), Shot::Background::makeGradient(4));
        QCOMPARE(f.doc->padding(), 0.2);
        QCOMPARE(f.doc->preset(), QStringLiteral("square"));
        QCOMPARE(f.doc->tilt(), 5.0);
        QCOMPARE(f.doc->format(), Shot::Format::jpeg);
        QCOMPARE(f.doc->crop(), QRectF(0, 0, 1, 1));
        QVERIFY(f.doc->annotations().isEmpty());
        QVERIFY(!f.doc->canUndo());
        QVERIFY(!f.doc->canRedo());
        // With the history gone, undo has nothing to return to. Had a step survived the load, the
        // padding would jump back from 0.2.
        f.doc->undo();
        QCOMPARE(f.doc->padding(), 0.2);
    }

    // Two backgrounds are equal when they share the same image object. Pictures made by the same
    // call still differ, which spares a comparison of pixels.
    void pictureBackgroundsCompareByIdentity()
    {
        const auto one = std::make_shared<const QImage>(picture(4, 4));
        const auto same = std::make_shared<const QImage>(picture(4, 4));
        QVERIFY(Shot::Background::makeImage(one) == Shot::Background::makeImage(one));
        QVERIFY(!(Shot::Background::makeImage(one) == Shot::Background::makeImage(same)));
    }

    void cropSetterKeepsTheCacheWhenUnchanged()
    {
        DocFixture f;
        f.doc->load(picture(400, 200));
        const QImage blurred = f.doc->blurredImage();
        QVERIFY(!blurred.isNull());
        // Setting the crop it already has must not drop the blurred picture. The cache key changes
        // with a rebuilt image, so an equal key shows that the old one was handed out again.
        f.doc->setCrop(QRectF(0, 0, 1, 1));
        QCOMPARE(f.doc->blurredImage().cacheKey(), blurred.cacheKey());
        f.doc->setCrop(QRectF(0, 0, 0.5, 1));
        QCOMPARE(f.doc->blurredImage().size(), QSize(200, 200));
    }

    void cutIsIntegralOutward()
    {
        DocFixture f;
        f.doc->load(picture(10, 10));
        // The left edge is rounded down to 1 and the right one up to 7, giving 6 pixels; rounding
        // to the nearest could lose a partly covered column.
        f.doc->setCrop(QRectF(0.15, 0.15, 0.5, 0.5)); // 1.5 … 6.5 pixels
        QCOMPARE(f.doc->croppedImage().size(), QSize(6, 6));
    }
};

HALVANE_TEST_MAIN(ShotDocumentTest)
#include "tst_shotdocument.moc"
