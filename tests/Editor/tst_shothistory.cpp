/*
 * Checks how changes become undo steps and how the style is stored and read back. A setter changes
 * the document at once; after a quiet spell the recorder makes one step of what has gathered and
 * writes the style to the fixture's defaults. Tests therefore wait for the recorder with QTRY_
 * before they look at the stored style. reset() on the fixture gives a document that reads those
 * same defaults afresh, with an empty history. Some tests write the stored style directly, to see
 * how odd or extreme values are read.
 */
#include "Editor/EditorControls.h"
#include "EditorFixture.h"

#include "Support/Settings/ScreenshotSettings.h"

#include <QJsonObject>
#include <QSignalSpy>

#include <clocale>

// The recorder waits for 300 ms of quiet; QTRY_ polls the event loop until it has run.
class ShotHistoryTest : public QObject {
    Q_OBJECT

    static QJsonObject savedStyle(DocFixture& f) { return f.defaults->get(Settings::shotStyle); }

private slots:
    // The twenty changes, from 0.095 to 0.19, follow each other without a turn of the event loop,
    // so the quiet spell can't elapse between them. One undo then goes all the way back to 0.09
    // and no second step is left.
    void aBurstIsOneStep()
    {
        DocFixture f;
        for (int i = 1; i <= 20; ++i)
            f.doc->setPadding(0.09 + i * 0.005);
        QTRY_VERIFY(f.doc->canUndo());
        QTRY_VERIFY(!f.doc->recordPending()); // nothing else is pending
        f.doc->undo();
        QCOMPARE(f.doc->padding(), 0.09);
        QVERIFY(!f.doc->canUndo());
        QVERIFY(f.doc->canRedo());
    }

    // undo() first makes a step of whatever is waiting, then steps back. Without that the radius
    // of 40 would be in no step, and redo could not bring it back.
    void undoRecordsAPendingChangeFirst()
    {
        DocFixture f;
        f.doc->setRadius(40);
        f.doc->undo(); // well within 300 ms
        QCOMPARE(f.doc->radius(), 22.0);
        QVERIFY(f.doc->canRedo());
        f.doc->redo();
        QCOMPARE(f.doc->radius(), 40.0);
        QVERIFY(f.doc->canUndo());
        QVERIFY(!f.doc->canRedo());
        // The recorder firing later finds nothing new.
        QTRY_VERIFY(!f.doc->recordPending());
        // Had the late recorder added a second step for the same state, one undo would not empty
        // the history.
        f.doc->undo();
        QVERIFY(!f.doc->canUndo());
    }

    void aNewChangeEmptiesRedo()
    {
        DocFixture f;
        f.doc->setShadow(0.1);
        f.doc->undo();
        QVERIFY(f.doc->canRedo());
        QCoreApplication::processEvents();
        f.doc->setShadow(0.3);
        // The redo steps may go only when the new change is recorded, not in the setter, so this
        // is awaited.
        QTRY_VERIFY(!f.doc->canRedo());
        QVERIFY(f.doc->canUndo());
    }

    void historyHoldsAHundredSteps()
    {
        DocFixture f(true, 1);
        for (int i = 1; i <= 101; ++i) {
            // The tilt runs well past the 20 that a stored style is held to; the setter takes it
            // as it is, so each value makes a state of its own. Waiting for the recorder after
            // each one keeps the loop from becoming a single burst.
            f.doc->setTilt(i);
            QTRY_VERIFY(!f.doc->recordPending());
        }
        int undos = 0;
        while (f.doc->canUndo()) {
            f.doc->undo();
            ++undos;
        }
        // From 101 back to 1 is 100 steps. The oldest state, from before the first change, was
        // dropped when the 101st step came in.
        QCOMPARE(undos, ShotDocument::undoLimit);
        QCOMPARE(f.doc->tilt(), 1.0); // the state before the first change is gone
    }

    // Tool, colour, stroke width, format, export scale and selection are not part of the history.
    // Since undo() would first record a waiting change, an empty redo list afterwards shows that
    // there was none. A setting added to the recorded state would fail here.
    void editorStateRecordsNothing()
    {
        DocFixture f;
        f.doc->setTool(Shot::Tool::pen);
        f.doc->setColor(Qt::green);
        f.doc->setStrokeWidth(9);
        f.doc->setFormat(Shot::Format::jpeg);
        f.doc->setExportScale(2);
        f.doc->setSelection(QUuid::createUuid());
        f.doc->undo();
        QVERIFY(!f.doc->canUndo());
        QVERIFY(!f.doc->canRedo());
        QCOMPARE(f.doc->tool(), Shot::Tool::pen);
    }

    // The mark and the headline are added in one burst, so a single undo takes both away. The
    // mark's selection is cleared because it would point at nothing, while the headline's id stays
    // as it was.
    void undoingTheSelectedMarkClearsOnlyThatSelection()
    {
        DocFixture f;
        const Annotation a = mark(Shot::Tool::rect, {{0.1, 0.1}, {0.3, 0.3}});
        f.doc->setAnnotations({a});
        f.doc->setSelection(a.id);
        f.doc->addText();
        const QUuid headline = f.doc->selectedText();
        f.doc->undo();
        QVERIFY(f.doc->annotations().isEmpty());
        QVERIFY(f.doc->texts().isEmpty());
        QVERIFY(f.doc->selection().isNull());
        QCOMPARE(f.doc->selectedText(), headline);
    }

    // The style is written when a change is recorded, not on undo. The stored radius stays 40
    // while the document shows 22, and the next document starts with 40.
    void undoDoesNotSaveTheStyle()
    {
        DocFixture f;
        f.doc->setRadius(40);
        QTRY_VERIFY(f.doc->canUndo());
        f.doc->undo();
        QCOMPARE(f.doc->radius(), 22.0);
        QCOMPARE(savedStyle(f).value(QStringLiteral("radius")).toDouble(), 40.0);
        f.reset();
        QCOMPARE(f.doc->radius(), 40.0);
        QVERIFY(!f.doc->canUndo());
    }

    void styleRoundTrip()
    {
        DocFixture f;
        f.doc->setPreset(QStringLiteral("og"));
        f.doc->setPadding(0.15);
        f.doc->setRadius(30);
        f.doc->setShadow(0.2);
        f.doc->setWindowFrame(true);
        f.doc->setScale(0.8);
        f.doc->setTilt(-6);
        f.doc->setPlacement(Shot::Placement::bleed);
        f.doc->setCustomSize(QSizeF(900, 700));
        // The colour is stored as three numbers with three decimals, so 0.27 is written as 0.270
        // and the alpha of 0.5 is dropped.
        f.doc->setBackground(Shot::Background::makeSolid(QColor::fromRgbF(1, 0.27f, 0.27f, 0.5f)));
        QTRY_VERIFY(f.doc->canUndo());
        QCOMPARE(savedStyle(f).value(QStringLiteral("bg")).toString(), QStringLiteral("solid:1.000,0.270,0.270"));
        QCOMPARE(savedStyle(f).value(QStringLiteral("placement")).toString(), QStringLiteral("Bleed"));
        f.reset();
        QCOMPARE(f.doc->preset(), QStringLiteral("og"));
        QCOMPARE(f.doc->padding(), 0.15);
        QCOMPARE(f.doc->radius(), 30.0);
        QCOMPARE(f.doc->shadow(), 0.2);
        QVERIFY(f.doc->windowFrame());
        QCOMPARE(f.doc->scale(), 0.8);
        QCOMPARE(f.doc->tilt(), -6.0);
        QCOMPARE(f.doc->placement(), Shot::Placement::bleed);
        QCOMPARE(f.doc->customSize(), QSizeF(900, 700));
        const QColor c = f.doc->background().color;
        QCOMPARE(f.doc->background().kind, Shot::Background::Kind::solid);
        QCOMPARE(c.alphaF(), 1.0f); // the opacity isn't saved
        // A tolerance is needed because QColor keeps 16 bits per channel, so 0.27 doesn't come
        // back exactly.
        QVERIFY(qAbs(c.greenF() - 0.27f) < 0.001f);
    }

    // Whatever can't be read becomes gradient 0. For a solid colour the pieces that are empty or
    // no number are skipped and three have to remain: "0.5,,0.5,0.5" still gives three, "0.5,0.5"
    // doesn't. The words are compared with their case, so "Blurred" is unknown. A gradient's
    // number is kept even when negative; it is brought into range only for drawing.
    void savedBackgrounds_data()
    {
        QTest::addColumn<QJsonValue>("bg");
        QTest::addColumn<QString>("expected"); // kind:detail
        QTest::newRow("gradient 3") << QJsonValue("gradient:3") << "gradient:3";
        QTest::newRow("signed gradient") << QJsonValue("gradient:-2") << "gradient:-2";
        QTest::newRow("gradient of letters") << QJsonValue("gradient:x") << "gradient:0";
        QTest::newRow("two-number solid") << QJsonValue("solid:0.5,0.5") << "gradient:0";
        QTest::newRow("solid with an empty piece") << QJsonValue("solid:0.5,,0.5,0.5") << "solid:0.50,0.50,0.50";
        QTest::newRow("solid skipping a word") << QJsonValue("solid:0.1,red,0.2,0.3") << "solid:0.10,0.20,0.30";
        QTest::newRow("solid with nan") << QJsonValue("solid:nan,0.2,0.3") << "gradient:0";
        QTest::newRow("blurred") << QJsonValue("blurred") << "blurred";
        QTest::newRow("none") << QJsonValue("none") << "none";
        QTest::newRow("unknown") << QJsonValue("Blurred") << "gradient:0";
        QTest::newRow("not a string") << QJsonValue(3) << "gradient:0";
    }
    void savedBackgrounds()
    {
        QFETCH(QJsonValue, bg);
        QFETCH(QString, expected);
        DocFixture f;
        // The style is written past the document, so the rows can hold text that the document
        // itself would not write.
        f.defaults->set(Settings::shotStyle, QJsonObject{{"bg", bg}});
        f.reset();
        const Shot::Background& b = f.doc->background();
        QString got;
        // Turns the background into text like that of the expected column, so a failure prints
        // both in readable form. Two decimals are enough to hide the rounding in QColor.
        switch (b.kind) {
        case Shot::Background::Kind::gradient:
            got = QStringLiteral("gradient:%1").arg(b.gradient);
            break;
        case Shot::Background::Kind::solid:
            got = QString::asprintf("solid:%.2f,%.2f,%.2f", b.color.redF(), b.color.greenF(), b.color.blueF());
            QCOMPARE(b.color.alphaF(), 1.0f);
            break;
        case Shot::Background::Kind::blurred:
            got = QStringLiteral("blurred");
            break;
        case Shot::Background::Kind::none:
            got = QStringLiteral("none");
            break;
        case Shot::Background::Kind::image:
            got = QStringLiteral("image");
            break;
        }
        QCOMPARE(got, expected);
    }

    // Each key is judged on its own: a wrong type or an unknown word leaves only that setting at
    // its default, and the valid radius of 12 beside them still counts. Width and height belong
    // together and are taken only as a pair.
    void unreadableKeysKeepTheirValues()
    {
        DocFixture f;
        f.defaults->set(Settings::shotStyle,
                        QJsonObject{{"customW", 900}, {"padding", "wide"}, {"placement", "Middle"}, {"windowFrame", 1}, {"radius", 12}});
        f.reset();
        QCOMPARE(f.doc->customSize(), QSizeF(1600, 1000)); // a lone width is ignored
        QCOMPARE(f.doc->padding(), 0.09);
        QCOMPARE(f.doc->placement(), Shot::Placement::center);
        QVERIFY(!f.doc->windowFrame());
        QCOMPARE(f.doc->radius(), 12.0);
        QVERIFY(!f.doc->canUndo()); // loading the style is no step
    }

    // A stored style is held to what the inspector offers; a value past it, which once became
    // "not a number" and then an integer, is brought to the nearest end of the range.
    void storedValuesAreHeldToTheControls_data()
    {
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<double>("padding");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("tilt");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("shadow");
        QTest::addColumn<QSizeF>("customSize");
        // The ranges are 0 … 0.25 for padding, 0.5 … 1 for scale, −20 … 20 for tilt, 0 … 60 for
        // radius and 0 … 1 for shadow. A custom size is treated differently: one out of bounds
        // isn't brought to the nearest value but dropped for 1600 × 1000.
        QTest::newRow("in range") << QJsonObject{{"padding", 0.2}, {"scale", 0.7}, {"tilt", -12}, {"radius", 30}, {"shadow", 0.4}, {"customW", 4000}, {"customH", 3000}}
                                  << 0.2 << 0.7 << -12.0 << 30.0 << 0.4 << QSizeF(4000, 3000);
        QTest::newRow("huge") << QJsonObject{{"padding", 1e308}, {"scale", 1e300}, {"tilt", 1e308}, {"radius", 1e308}, {"shadow", 1e308}, {"customW", 16384}, {"customH", 16384}}
                              << 0.25 << 1.0 << 20.0 << 60.0 << 1.0 << QSizeF(1600, 1000);
        QTest::newRow("below") << QJsonObject{{"padding", -3}, {"scale", 0}, {"tilt", -1e308}, {"radius", -1e308}, {"shadow", -2}, {"customW", 0}, {"customH", -5}}
                               << 0.0 << 0.5 << -20.0 << 0.0 << 0.0 << QSizeF(1600, 1000);
        // Here it is the area that is too large: 10001 × 10000 is 100,010,000 pixels. The keys
        // that are absent show their defaults in the other columns.
        QTest::newRow("canvas past the pixel bound") << QJsonObject{{"customW", 10001}, {"customH", 10000}}
                                                     << 0.09 << 1.0 << 0.0 << 22.0 << 0.6 << QSizeF(1600, 1000);
    }
    void storedValuesAreHeldToTheControls()
    {
        QFETCH(QJsonObject, stored);
        QFETCH(double, padding);
        QFETCH(double, scale);
        QFETCH(double, tilt);
        QFETCH(double, radius);
        QFETCH(double, shadow);
        QFETCH(QSizeF, customSize);
        DocFixture f;
        f.defaults->set(Settings::shotStyle, stored);
        f.reset();
        QCOMPARE(f.doc->padding(), padding);
        QCOMPARE(f.doc->scale(), scale);
        QCOMPARE(f.doc->tilt(), tilt);
        QCOMPARE(f.doc->radius(), radius);
        QCOMPARE(f.doc->shadow(), shadow);
        QCOMPARE(f.doc->customSize(), customSize);
        // The style draws, and the inspector can show its figures (each a whole number).
        f.doc->load(picture(300, 200));
        QVERIFY(!f.doc->render().isNull());
        QVERIFY(!EditorControls::percentText(f.doc->shadow()).isEmpty());
        QVERIFY(!EditorControls::plainText(f.doc->radius(), QString()).isEmpty());
    }

    // A picture has no text form in the stored style, so gradient 0 is written in its place and
    // the next document starts with that.
    void aPictureBackgroundIsSavedAsGradientZero()
    {
        DocFixture f;
        f.doc->setBackground(Shot::Background::makeImage(std::make_shared<const QImage>(picture(4, 4))));
        QTRY_VERIFY(f.doc->canUndo());
        QCOMPARE(savedStyle(f).value(QStringLiteral("bg")).toString(), QStringLiteral("gradient:0"));
    }

    // With recording off nothing is noted even when undo() is called with changes waiting, and the
    // settings key is never created. The render tests build their fixtures this way.
    void recordingOffNeverWrites()
    {
        DocFixture f(false);
        f.doc->setPadding(0.3);
        f.doc->setBackground(Shot::Background::makeNone());
        f.doc->undo();
        QVERIFY(!f.doc->canUndo());
        QVERIFY(!f.defaults->isSet(Settings::shotStyle));
    }

    // The comma separates the three numbers, so a decimal comma would turn them into six pieces
    // and the colour would be read wrongly. Qt's default locale and the C library's are both
    // switched, since either could reach the formatting. If the system lacks the German C locale,
    // setlocale() changes nothing and only Qt's part is tested.
    void aGermanLocaleStillWritesDots()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        DocFixture f;
        f.doc->setBackground(Shot::Background::makeSolid(QColor::fromRgbF(0.5f, 0.25f, 1)));
        QTRY_VERIFY(f.doc->canUndo());
        const QString bg = savedStyle(f).value(QStringLiteral("bg")).toString();
        // Both locales are put back before the comparison, because a failing QCOMPARE returns at
        // once and would leave them set for whatever runs next.
        std::setlocale(LC_NUMERIC, "C");
        QLocale::setDefault(before);
        QCOMPARE(bg, QStringLiteral("solid:0.500,0.250,1.000"));
    }
};

HALVANE_TEST_MAIN(ShotHistoryTest)
#include "tst_shothistory.moc"
