/*
 * Checks what the document draws and exports by probing pixels, decoding encoded bytes and
 * comparing two ways of drawing the same thing. Most tests fill a fixture with recording off, set
 * style and marks, call render() or exportData(), and use the canvas geometry to find where the
 * shot lies. The interactive canvas keeps parts of its picture between repaints, so it is compared
 * with a fresh drawing after each kind of change. Files from exportToTemp() go to one folder
 * shared by the tests, and one test counts them, so others have to remove theirs. The renders
 * folder is relative to the working directory and no check reads it.
 */
#include "EditorFixture.h"

#include "Editor/AnnotatedShot.h"
#include "Editor/ImageFilters.h"
#include "Editor/SampleShot.h"
#include "Editor/ShotCanvas.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>

// Renders probed at a few pixels; the images are kept beside the test for a look.
class ShotRenderTest : public QObject {
    Q_OBJECT

    const QColor shotColor{40, 120, 200};

    // The result of save() is ignored on purpose of the checks: these files are only for looking
    // at, so a folder that can't be written doesn't fail a test.
    static void keep(const QImage& image, const QString& name)
    {
        QDir().mkpath(QStringLiteral("renders"));
        image.save(QStringLiteral("renders/") + name + QStringLiteral(".png"));
    }

    // Compares the three colour channels one by one and leaves out alpha, so transparency has to
    // be checked separately. The tolerance takes up rounding in blending and in JPEG.
    static bool near(QRgb a, QColor b, int tolerance = 3)
    {
        return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
            && qAbs(qBlue(a) - b.blue()) <= tolerance;
    }

    // A document whose picture is one flat colour on a flat grey canvas without shadow.
    void plain(DocFixture& f, QImage image = {})
    {
        f.doc->load(image.isNull() ? picture(1600, 1000, shotColor) : image);
        f.doc->setBackground(Shot::Background::makeSolid(QColor(128, 128, 128)));
        f.doc->setShadow(0);
        f.doc->setRadius(0);
    }

    // The shot's place in canvas points, worked out as if untilted. It matches the pixels of
    // render() only at an export scale of 1; at 2 the coordinates would have to be doubled.
    static QRectF shotRect(ShotDocument& doc) { return ShotCanvas::geometry(doc, doc.canvasSize(), true).shot; }

    // The canvas painted onto a clear picture of its size.
    static QImage canvas(ShotDocument& doc, QSizeF size, const ShotCanvas::Options& options)
    {
        // A new QImage holds undefined memory, so it is cleared before the canvas is painted over
        // it; otherwise two paintings of the same canvas could differ where it is transparent.
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        ShotCanvas::paintCanvas(p, doc, size, options);
        return image;
    }

private slots:
    void outputSizeFollowsTheExportScale()
    {
        DocFixture f(false);
        f.doc->load(picture(1600, 1000));
        const QImage one = f.doc->render();
        QCOMPARE(one.size(), QSize(1820, 1220));
        f.doc->setExportScale(2);
        const QImage two = f.doc->render();
        QCOMPARE(two.size(), QSize(3640, 2440));
        // Both show the same picture: the shot's centre, and the gradient's corner.
        QVERIFY(near(one.pixel(910, 610), shotColor));
        // The shot's centre at (910, 610) lies at (1820, 1220) when each point takes two pixels.
        QVERIFY(near(two.pixel(1820, 1220), shotColor));
        QVERIFY(near(two.pixel(2, 2), QColor(one.pixel(1, 1)), 4));
    }

    // The margin is transparent without a background, which PNG can keep. JPEG has no alpha
    // channel, so the same margin must be laid on white before encoding; left alone, transparent
    // pixels would come out in whatever colour lies beneath.
    void transparencyByFormat()
    {
        DocFixture f(false);
        f.doc->load(picture(1600, 1000));
        f.doc->setBackground(Shot::Background::makeNone());
        const QImage png = QImage::fromData(*f.doc->exportData());
        QVERIFY(png.hasAlphaChannel());
        QCOMPARE(qAlpha(png.pixel(3, 3)), 0);
        f.doc->setFormat(Shot::Format::jpeg);
        const QByteArray jpegBytes = *f.doc->exportData();
        QVERIFY(jpegBytes.startsWith("\xff\xd8"));
        const QImage jpeg = QImage::fromData(jpegBytes);
        QVERIFY(near(jpeg.pixel(3, 3), Qt::white, 4)); // flattened onto white
        keep(png, QStringLiteral("none-png"));
        keep(jpeg, QStringLiteral("none-jpeg"));
    }

    // A number past the last gradient starts over, so 10 looks like 0. Negative numbers don't
    // count from the end: −3 also draws gradient 0. Gradient 1 is drawn as well, to show that the
    // probed corner does tell gradients apart.
    void gradientNumbersWrap()
    {
        DocFixture f(false);
        f.doc->load(picture(400, 300));
        f.doc->setBackground(Shot::Background::makeGradient(0));
        const QImage zero = f.doc->render();
        f.doc->setBackground(Shot::Background::makeGradient(10));
        const QImage ten = f.doc->render();
        f.doc->setBackground(Shot::Background::makeGradient(-3));
        const QImage negative = f.doc->render();
        f.doc->setBackground(Shot::Background::makeGradient(1));
        const QImage one = f.doc->render();
        QCOMPARE(ten.pixel(2, 2), zero.pixel(2, 2));
        QCOMPARE(negative.pixel(2, 2), zero.pixel(2, 2));
        QVERIFY(one.pixel(2, 2) != zero.pixel(2, 2));
    }

    // On the 1080 × 1080 canvas the 1600 × 1000 picture is fitted to the width and is 675 high.
    // Placed at the top without padding it covers row 3 and leaves row 1070 to the background;
    // centred, it would start near row 202 and the first probe would fail.
    void placementTopWithoutPaddingTouchesTheTop()
    {
        DocFixture f(false);
        plain(f);
        f.doc->setPreset(QStringLiteral("square"));
        f.doc->setPadding(0);
        f.doc->setPlacement(Shot::Placement::top);
        const QImage image = f.doc->render();
        keep(image, QStringLiteral("top"));
        QVERIFY(near(image.pixel(540, 3), shotColor));
        QVERIFY(near(image.pixel(540, 1070), QColor(128, 128, 128)));
    }

    void shadowZeroLeavesTheMargin()
    {
        DocFixture f(false);
        plain(f);
        const QRectF shot = shotRect(*f.doc);
        // This point lies 15 below the shot, well inside the margin of 110, so a shadow reaches it
        // but the shot doesn't.
        const QPoint below(int(shot.center().x()), int(shot.bottom() + 15));
        // The tolerance is 0 because a shadow of strength zero must not darken the grey by even
        // one level.
        QVERIFY(near(f.doc->render().pixel(below), QColor(128, 128, 128), 0));
        f.doc->setShadow(0.6);
        const QImage shaded = f.doc->render();
        QVERIFY(qRed(shaded.pixel(below)) < 120);
    }

    void spotlightDarkensAroundItsHole()
    {
        DocFixture f(false);
        plain(f);
        f.doc->setAnnotations({mark(Shot::Tool::spotlight, {{0.4, 0.4}, {0.6, 0.6}})});
        const QImage image = f.doc->render();
        keep(image, QStringLiteral("spotlight"));
        const QRectF shot = shotRect(*f.doc);
        const auto at = [&](double x, double y) {
            return image.pixel(int(shot.x() + x * shot.width()), int(shot.y() + y * shot.height()));
        };
        QVERIFY(near(at(0.5, 0.5), shotColor));
        // Outside the hole 45 % of the colour remains: 40, 120, 200 becomes 18, 54, 90. The probe
        // at (0.2, 0.2) lies far from the hole's edge, so a soft edge can't reach it.
        const QColor dark(int(shotColor.red() * 0.45), int(shotColor.green() * 0.45), int(shotColor.blue() * 0.45));
        QVERIFY2(near(at(0.2, 0.2), dark, 2), qPrintable(QColor(at(0.2, 0.2)).name()));
    }

    // The picture has black and white stripes 10 pixels wide, so a blur shows as grey and any
    // spill past the region shows as a changed pixel. The second mark has no width at all, as when
    // a drag goes straight down.
    void blurChangesOnlyItsRegion()
    {
        QImage stripes(800, 500, QImage::Format_RGB32);
        for (int x = 0; x < stripes.width(); ++x)
            for (int y = 0; y < stripes.height(); ++y)
                stripes.setPixel(x, y, (x / 10) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        DocFixture f(false);
        plain(f, stripes);
        const QImage before = f.doc->render();
        f.doc->setAnnotations({mark(Shot::Tool::blur, {{0.25, 0.25}, {0.5, 0.5}}),
                               mark(Shot::Tool::blur, {{0.7, 0.1}, {0.7, 0.9}})});
        const QImage after = f.doc->render();
        keep(after, QStringLiteral("blur"));
        const QRectF shot = shotRect(*f.doc);
        const auto px = [&](const QImage& image, double x, double y) {
            return image.pixel(int(shot.x() + x * shot.width()), int(shot.y() + y * shot.height()));
        };
        // Inside, the stripes turn grey; outside, nothing moves.
        const QRgb inside = px(after, 0.37, 0.37);
        // Any value well between 0 and 255 proves that the stripes have run together; the exact
        // grey depends on the blur's strength and on where the probe falls.
        QVERIFY2(qRed(inside) > 60 && qRed(inside) < 200, qPrintable(QColor(inside).name()));
        QCOMPARE(px(after, 0.1, 0.8), px(before, 0.1, 0.8));
        QCOMPARE(px(after, 0.55, 0.37), px(before, 0.55, 0.37));
        // A zero-width region still blurs a strip one point wide.
        int changed = 0;
        // Counts the changed pixels in one row around the thin region. At 0.7 × 800 = 560 two
        // stripes meet, so a blur is bound to change the colour there. One to three pixels allow
        // for a strip one point wide that falls between pixel columns.
        const int y = int(shot.y() + 0.5 * shot.height());
        for (int x = int(shot.x() + 0.68 * shot.width()); x < int(shot.x() + 0.72 * shot.width()); ++x)
            changed += after.pixel(x, y) != before.pixel(x, y);
        QVERIFY2(changed >= 1 && changed <= 3, qPrintable(QString::number(changed)));
    }

    // The selection is passed to the interactive canvas in its options, while render() must leave
    // it out even though the document has a selected mark. The box's stroke is very thin, 0.1 /
    // 1000 of the shot's width, so it can't be mistaken for the outline beside it.
    void selectionOutlineOnlyWhenInteractive()
    {
        DocFixture f(false);
        plain(f);
        const Annotation box = mark(Shot::Tool::rect, {{0.3, 0.3}, {0.6, 0.6}}, 0.1);
        f.doc->setAnnotations({box});
        f.doc->setSelection(box.id);
        const QSizeF size = f.doc->canvasSize();
        ShotCanvas::Options interactive;
        interactive.interactive = true;
        interactive.flat = true;
        interactive.selectedMark = box.id;
        const QImage shown = canvas(*f.doc, size, interactive);
        const QImage exported = f.doc->render();
        keep(shown, QStringLiteral("selected"));
        const QRectF shot = shotRect(*f.doc);
        // Down the outline's left edge, 4 + the stroke's points left of the box.
        const double x = shot.x() + 0.3 * shot.width() - 5;
        // Accent pixels are told by blue above 230 with red below 60. The shot's own colour has
        // red 40 but blue only 200, so it doesn't count. Of the 200 rows looked at, more than 10
        // must show the outline, which leaves room for gaps in the line.
        int accentShown = 0, accentExported = 0;
        for (int y = int(shot.y() + 0.35 * shot.height()); y < int(shot.y() + 0.55 * shot.height()); ++y) {
            accentShown += qBlue(shown.pixel(int(x), y)) > 230 && qRed(shown.pixel(int(x), y)) < 60;
            accentExported += qBlue(exported.pixel(int(x), y)) > 230 && qRed(exported.pixel(int(x), y)) < 60;
        }
        QVERIFY(accentShown > 10);
        QCOMPARE(accentExported, 0);
    }

    // A label draws each of its lines on a line of its own, and its size counts the characters
    // a reader sees: it is as wide as a plain text of as many letters on its longest line.
    void textMarkLinesAndCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plainText"); // as many letters as the longest line
        QTest::addColumn<int>("lines");
        QTest::newRow("two lines") << QStringLiteral("Hello\nWorld") << QStringLiteral("Hello") << 2;
        // The carriage return and line feed together are one break, and the Unicode paragraph and
        // line separators break too, which makes four lines. The longest is the first, with four
        // letters.
        QTest::newRow("other line breaks") << QStringLiteral("abcd\r\ncd\u2029ef\u2028gh") << QStringLiteral("abcd") << 4;
        // Each accent is a combining character of its own, so these are eight characters in memory
        // but four for the reader.
        QTest::newRow("letters with accents") << QStringLiteral("e\u0301a\u0300o\u0302u\u0308") << QStringLiteral("eaou") << 1;
        // Each emoji takes two UTF-16 units, so counting units would make the label twice as wide.
        QTest::newRow("emoji") << QStringLiteral("\U0001F44D\U0001F44D\U0001F44D\U0001F44D") << QStringLiteral("abcd") << 1;
        // Two regional letters make one flag and the joiners tie three people into one family:
        // three flags and a family are four characters for the reader, out of 20 UTF-16 units.
        QTest::newRow("flags and a family") << QStringLiteral("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA\U0001F1EF\U0001F1F5\U0001F468\u200D\U0001F469\u200D\U0001F467")
                                            << QStringLiteral("abcd") << 1;
    }

    void textMarkLinesAndCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, plainText);
        QFETCH(int, lines);
        Annotation label = mark(Shot::Tool::text, {{0.1, 0.2}});
        label.color = Qt::white;
        // Font sizes are in thousandths of the shot's width, so 60 is the 0.06 in the sums below.
        label.fontSize = 60;
        label.text = text;
        Annotation plainLabel = label;
        plainLabel.text = plainText;
        // 1000 × 625 has the ratio of 1.6 that is passed to hit(). Heights are fractions of the
        // shot's height, so a font size taken from the width must be multiplied by 1.6 to go down
        // the page.
        const QSizeF shown(1000, 625);
        QCOMPARE(AnnotatedShot::selectionRect(label, shown).width(), AnnotatedShot::selectionRect(plainLabel, shown).width());
        // The hit box ends 0.6 font sizes per letter right of the anchor, grown by 2 %.
        const double right = 0.1 + std::max(0.6 * double(plainText.size()), 2.0) * 0.06 + 0.02;
        // For "Hello" the right edge is 0.1 + 0.6 × 5 × 0.06 + 0.02 = 0.3, and for four letters
        // 0.264. A point a thousandth to either side shows that the edge is exactly there.
        QVERIFY(label.hit(QPointF(right - 0.001, 0.2), 1.6));
        QVERIFY(!label.hit(QPointF(right + 0.001, 0.2), 1.6));
        // Lower lines take the pointer too.
        QVERIFY(label.hit(QPointF(0.11, 0.2 + (lines - 1) * 1.2 * 0.06 * 1.6), 1.6));
        // The outline reaches below the last line's baseline.
        const double c = 0.06 * shown.width();
        QVERIFY(AnnotatedShot::selectionRect(label, shown).bottom() > 0.2 * shown.height() + (lines - 1) * 1.1 * c);

        DocFixture f(false);
        plain(f);
        f.doc->setAnnotations({label});
        const QImage image = f.doc->render();
        keep(image, QStringLiteral("text-lines"));
        const QRectF shot = shotRect(*f.doc);
        if (lines == 1)
            return; // what a font without emoji draws for them is its own
        // Bands of rows with white ink under the label.
        const double fontPx = 0.06 * shot.width();
        // Going down row by row, a band starts where a row with ink follows one without, so lines
        // are counted only if blank rows part them. The label's white has red 255 and the shot's
        // colour red 40, so 150 separates the two. The scan starts one font size above the anchor,
        // to take in the top of the first line.
        int bands = 0;
        bool inBand = false;
        for (int y = int(shot.y() + 0.2 * shot.height() - fontPx); y < int(shot.bottom()); ++y) {
            bool ink = false;
            for (int x = int(shot.x() + 0.1 * shot.width()); x < int(shot.x() + 0.7 * shot.width()) && !ink; ++x)
                ink = qRed(image.pixel(x, y)) > 150;
            bands += ink && !inBand;
            inBand = ink;
        }
        QCOMPARE(bands, lines);
    }

    // A reduced pixelation is the full one seen at the reduced size: each pixel has the colour of
    // the full pixelation under its centre, cell edges included.
    void reducedPixelationMatchesTheFullOne()
    {
        // The colours change from pixel to pixel, so taking the wrong cell, even by one at an
        // edge, almost surely gives another colour.
        QImage image(1000, 600, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
        const QImage full = ImageFilters::pixelated(image);
        // The first size checks that no reduction changes nothing; the other two don't divide the
        // picture evenly, so cell edges fall between the reduced pixels.
        for (const QSize size : {QSize(1000, 600), QSize(333, 200), QSize(771, 433)}) {
            const QImage small = ImageFilters::pixelated(image, size);
            QCOMPARE(small.size(), size);
            int wrong = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    // The centre of the reduced pixel is carried back to the full picture. With
                    // 1000 pixels reduced to 333, the first centre is 0.5 × 1000 / 333 = 1.5, so
                    // pixel 1, and the last is 998. The sum stays in floating point until the end,
                    // so nothing is rounded on the way.
                    const int fx = int((x + 0.5) * image.width() / size.width());
                    const int fy = int((y + 0.5) * image.height() / size.height());
                    wrong += small.pixel(x, y) != full.pixel(fx, fy);
                }
            QCOMPARE(wrong, 0);
        }
    }

    // An opaque pen stroke covers what one round-joined outline of its points covers, at every
    // bend; a translucent one as well.
    void penStrokesCoverTheirOutline_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::newRow("opaque") << 255;
        QTest::newRow("translucent") << 128;
    }
    void penStrokesCoverTheirOutline()
    {
        QFETCH(int, alpha);
        DocFixture f(false);
        plain(f, picture(1600, 1000, Qt::white));
        // The zigzag has sharp bends, where a stroke drawn in pieces would leave notches or
        // overlap itself. A width of 12 is 12 / 1000 × 1600 = 19.2 pixels.
        Annotation pen = mark(Shot::Tool::pen, {{0.1, 0.1}, {0.9, 0.2}, {0.15, 0.5}, {0.8, 0.9}, {0.5, 0.05}}, 12);
        pen.color = QColor(200, 30, 30, alpha);
        f.doc->setAnnotations({pen});
        const QImage drawn = f.doc->render();
        keep(drawn, QStringLiteral("pen-%1").arg(alpha));
        // The same stroke drawn as one outline, straight onto the rendered shot's place.
        QImage expected = f.doc->render();
        const QRectF shot = shotRect(*f.doc);
        {
            // The marks are cleared and the bare shot is drawn again, so the outline below is
            // painted on exactly what lay under the stroke. The block ends the painter before the
            // picture is read.
            f.doc->setAnnotations({});
            expected = f.doc->render();
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            p.setClipRect(shot);
            QPolygonF line;
            for (const QPointF& q : pen.points)
                line << QPointF(shot.x() + q.x() * shot.width(), shot.y() + q.y() * shot.height());
            p.setPen(QPen(pen.color, pen.width / 1000 * shot.width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(line);
        }
        // Green falls from 255 to 30 under the opaque pen, and by about 113 under the translucent
        // one, so a missed spot counts as far in both rows. Where translucent pieces overlap, the
        // paint would be laid twice and differ by about 56, which the count of pixels over 8
        // catches.
        int off = 0, far = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const int d = qAbs(qGreen(drawn.pixel(x, y)) - qGreen(expected.pixel(x, y)));
                off += d > 8;
                far += d > 100;
            }
        // Only antialiased edge pixels where segments meet may differ, and never by much.
        QVERIFY2(far == 0 && off < 200, qPrintable(QStringLiteral("%1 off, %2 far").arg(off).arg(far)));
    }

    // The interactive canvas keeps its background and shadow between repaints; a change of
    // style or size draws them again, so a repaint always matches a fresh one drawn straight.
    void keptBackdropFollowsTheStyle()
    {
        DocFixture f(false);
        // Stripes, so a blur or a pixelation shows where it lies.
        QImage striped = picture(1600, 1000);
        {
            // The painter has its own block because it must be finished before the picture is
            // handed to the document.
            QPainter p(&striped);
            for (int x = 0; x < 1600; x += 40)
                p.fillRect(x, 0, 20, 1000, Qt::yellow);
        }
        f.doc->load(striped);
        // The order matters: further down the blur is changed as marks[1] and the spotlight as
        // marks[2].
        QList<Annotation> marks{mark(Shot::Tool::rect, {{0.2, 0.2}, {0.6, 0.6}}),
                                mark(Shot::Tool::blur, {{0.1, 0.1}, {0.3, 0.4}}),
                                mark(Shot::Tool::spotlight, {{0.5, 0.5}, {0.8, 0.9}})};
        f.doc->setAnnotations(marks);
        ShotCanvas::Options options;
        options.interactive = true;
        options.flat = true;
        // Interactive painting may use what the canvas has kept; with false it is drawn straight,
        // which gives the picture to compare with.
        const auto paint = [&](ShotDocument& doc, QSizeF size, bool interactive = true) {
            ShotCanvas::Options o = options;
            o.interactive = interactive;
            return canvas(doc, size, o);
        };
        // A fresh document drawn straight, without any kept picture.
        const auto fresh = [&](QSizeF size) {
            // A second document starts with nothing kept. Each setting that this test changes has
            // to be copied here: one left out would keep its default, and the comparison would
            // fail for a reason that has nothing to do with the kept backdrop.
            DocFixture g(false);
            g.doc->load(f.doc->image());
            g.doc->setAnnotations(f.doc->annotations());
            g.doc->setBackground(f.doc->background());
            g.doc->setShadow(f.doc->shadow());
            g.doc->setPadding(f.doc->padding());
            return paint(*g.doc, size, false);
        };
        const QSizeF size(800, 500);
        // The first painting fills what is kept and its picture is thrown away; the one on the
        // next line can then use it. The comparisons are exact to the pixel.
        paint(*f.doc, size);
        QCOMPARE(paint(*f.doc, size), fresh(size));
        f.doc->setBackground(Shot::Background::makeSolid(QColor(20, 160, 90)));
        QCOMPARE(paint(*f.doc, size), fresh(size));
        f.doc->setShadow(1);
        QCOMPARE(paint(*f.doc, size), fresh(size));
        f.doc->setPadding(0.02);
        QCOMPARE(paint(*f.doc, size), fresh(size));
        // Another size asks for another backdrop, although the style is the same; stretching the
        // kept one would show at once in an exact comparison.
        QCOMPARE(paint(*f.doc, QSizeF(640, 400)), fresh(QSizeF(640, 400)));
        // The shot's regions are kept with it, and follow their marks.
        marks[1].points = {{0.4, 0.1}, {0.7, 0.3}};
        f.doc->setAnnotations(marks);
        QCOMPARE(paint(*f.doc, size), fresh(size));
        // Only the kind changes here, not the place, so comparing the marks' points alone would
        // leave the blurred picture standing where a pixelated one belongs.
        marks[1].kind = Shot::Tool::pixelate;
        f.doc->setAnnotations(marks);
        QCOMPARE(paint(*f.doc, size), fresh(size));
        marks[2].points = {{0.1, 0.5}, {0.3, 0.9}};
        f.doc->setAnnotations(marks);
        QCOMPARE(paint(*f.doc, size), fresh(size));
    }

    // While a stroke is drawn the canvas keeps what lies under and over it; the picture is the
    // one the stroke gives once made (drawn last among the strokes, under labels and the
    // selection), and a change to the other marks between two moves shows at once.
    void aStrokeBeingDrawnLooksAsOnceMade_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("pen") << int(Shot::Tool::pen);
        QTest::newRow("highlighter") << int(Shot::Tool::highlighter);
        QTest::newRow("arrow") << int(Shot::Tool::arrow);
    }
    // Paints a stroke as a draft and again as a finished mark, and expects the same picture. A
    // selected label lies across the stroke, so the order of the layers is tested too: a stroke
    // drawn simply on top would cover the label.
    void aStrokeBeingDrawnLooksAsOnceMade()
    {
        QFETCH(int, kind);
        DocFixture f(false);
        f.doc->load(picture(1600, 1000));
        SampleShot::apply(*f.doc, false);
        Annotation label = mark(Shot::Tool::text, {{0.4, 0.5}});
        label.text = QStringLiteral("Over the stroke");
        label.fontSize = 60;
        QList<Annotation> marks = f.doc->annotations();
        marks << label;
        f.doc->setAnnotations(marks);
        f.doc->setSelection(label.id);
        Annotation stroke = mark(Shot::Tool(kind), {{0.1, 0.45}, {0.5, 0.55}, {0.9, 0.5}}, 8);
        stroke.color = QColor(20, 200, 60);
        ShotCanvas::Options options;
        options.interactive = true;
        options.flat = true;
        options.selectedMark = label.id;
        const QSizeF size(900, 506);
        const auto paint = [&] { return canvas(*f.doc, size, options); };
        // Takes the draft away, adds the same stroke as the last mark, paints, and puts marks and
        // draft back, so the document is left as it was found. The stroke is captured by
        // reference, so a point added to it later is in the finished version as well.
        const auto made = [&] {
            const QList<Annotation> before = f.doc->annotations();
            f.doc->setDraft(std::nullopt);
            f.doc->setAnnotations(before + QList<Annotation>{stroke});
            const QImage image = paint();
            f.doc->setAnnotations(before);
            f.doc->setDraft(stroke);
            return image;
        };
        // Despite its name this returns the number of pixels that differ by more than 2 in some
        // channel, so 0 means equal. The small slack is for rounding when layers are blended
        // separately.
        const auto same = [&](const QImage& a, const QImage& b) {
            int off = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    off += qAbs(qRed(p) - qRed(q)) > 2 || qAbs(qGreen(p) - qGreen(q)) > 2 || qAbs(qBlue(p) - qBlue(q)) > 2
                        || qAbs(qAlpha(p) - qAlpha(q)) > 2;
                }
            return off;
        };
        // The first draft and painting set up the layers under and over the stroke. The point
        // added next is drawn between those kept layers, as in a real move of the pointer.
        f.doc->setDraft(stroke);
        paint();
        stroke.points << QPointF(0.95, 0.9);
        f.doc->setDraft(stroke);
        const QImage drawing = paint();
        keep(drawing, QStringLiteral("drawing-%1").arg(kind));
        QCOMPARE(same(drawing, made()), 0);
        // Another mark changes between two moves.
        marks.first().points.first() = QPointF(0.1, 0.9);
        // The draft stays in place while a finished mark moves. Layers kept from before would
        // still show the mark at its old place, so they must be given up here.
        f.doc->setAnnotations(marks);
        QCOMPARE(same(paint(), made()), 0);
    }

    // The scratch file for a drag holds the export's very pixels, whatever its packing.
    void exportToTempKeepsThePixels()
    {
        DocFixture f(false);
        f.doc->load(picture(600, 400));
        SampleShot::apply(*f.doc, false);
        // Two images are equal only if their pixel format is the same too, so both are brought to
        // one format before the comparison.
        const QImage exported = QImage::fromData(*f.doc->exportData()).convertToFormat(QImage::Format_ARGB32);
        const QString path = *f.doc->exportToTemp();
        const QImage dragged = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QFile::remove(path); // the scratch folder is counted elsewhere
        QCOMPARE(dragged, exported);
    }

    void oversizedOutputRendersNothing()
    {
        DocFixture f(false);
        f.doc->load(picture(100, 100));
        f.doc->setPreset(QStringLiteral("custom"));
        // The long side alone is too much here; the area is small. The limit holds for the pixels
        // put out, after the export scale: 9000 passes at 1 and fails at 2, where it becomes
        // 18000.
        f.doc->setCustomSize(QSizeF(20000, 10));
        QVERIFY(f.doc->render().isNull());
        QVERIFY(!f.doc->exportData());
        f.doc->setCustomSize(QSizeF(9000, 300));
        f.doc->setExportScale(2);
        QVERIFY(f.doc->render().isNull());
        f.doc->setExportScale(1);
        QCOMPARE(f.doc->render().size(), QSize(9000, 300));
    }

    void noPictureNoOutput()
    {
        DocFixture f(false);
        QVERIFY(f.doc->render().isNull());
        QVERIFY(f.doc->renderPreview(QSizeF(100, 100), 2).isNull());
        // With no picture a copy must fail without touching the clipboard, so what the user had
        // there is still to be pasted. The clipboard owns the data once it is set.
        auto* previous = new QMimeData;
        previous->setText(QStringLiteral("kept"));
        QGuiApplication::clipboard()->setMimeData(previous);
        QVERIFY(!f.doc->copy());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        QVERIFY(!f.doc->exportToTemp());
    }

    void copyPutsTheFormatOnTheClipboard()
    {
        DocFixture f(false);
        f.doc->load(picture(300, 200));
        QVERIFY(f.doc->copy());
        const QMimeData* png = QGuiApplication::clipboard()->mimeData();
        QVERIFY(png->data(QStringLiteral("image/png")).startsWith("\x89PNG"));
        f.doc->setFormat(Shot::Format::jpeg);
        QVERIFY(f.doc->copy());
        // The data is asked for again after the second copy, because the clipboard drops the
        // earlier object when it is given a new one, and the old pointer must not be used any
        // more.
        const QMimeData* jpeg = QGuiApplication::clipboard()->mimeData();
        QVERIFY(jpeg->data(QStringLiteral("image/jpeg")).startsWith("\xff\xd8"));
        QVERIFY(jpeg->hasImage());
    }

    // pngData() gives a PNG while JPEG is chosen, and must not get there by switching the
    // document's format, which the user would see.
    void pngDataIgnoresTheFormat()
    {
        DocFixture f(false);
        f.doc->load(picture(300, 200));
        f.doc->setFormat(Shot::Format::jpeg);
        const std::optional<QByteArray> data = f.doc->pngData();
        QVERIFY(data && data->startsWith("\x89PNG"));
        QCOMPARE(f.doc->format(), Shot::Format::jpeg);
    }

    void exportNames_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<QString>("name");
        // The name is the source's without its last extension, then " (edited)" and the extension
        // of the chosen format. So "a.b.png" keeps "a.b", and a HEIC source exported as JPEG ends
        // in .jpg. The sources needn't exist: the picture is passed in and the URL only lends its
        // name.
        QTest::newRow("no source") << QString() << false << "Screenshot (edited).png";
        QTest::newRow("heic as jpeg") << "/x/Screenshot 1.heic" << true << "Screenshot 1 (edited).jpg";
        QTest::newRow("two extensions") << "/x/a.b.png" << false << "a.b (edited).png";
    }
    void exportNames()
    {
        QFETCH(QString, source);
        QFETCH(bool, jpeg);
        QFETCH(QString, name);
        DocFixture f(false);
        f.doc->load(picture(10, 10), source.isEmpty() ? QUrl() : QUrl::fromLocalFile(source));
        f.doc->setFormat(jpeg ? Shot::Format::jpeg : Shot::Format::png);
        QCOMPARE(f.doc->exportName(), name);
    }

    void exportToTempReplacesItsFile()
    {
        DocFixture f(false);
        f.doc->load(picture(300, 200), QUrl::fromLocalFile(QStringLiteral("/x/Shot.png")));
        const std::optional<QString> first = f.doc->exportToTemp();
        const std::optional<QString> second = f.doc->exportToTemp();
        QVERIFY(first);
        // The same document gives the same path twice: the second export takes the first one's
        // place instead of adding a number to the name.
        QCOMPARE(second, first);
        QCOMPARE(*first, QDir::homePath() + QStringLiteral("/.halvane/tmp/exports/Shot (edited).png"));
        // The group must not be able to read the scratch folder, since it holds the user's
        // screenshots; the masked permissions have to come out empty.
        QCOMPARE(QFileInfo(QDir::homePath() + QStringLiteral("/.halvane/tmp")).permissions() & QFile::ReadGroup,
                 QFileDevice::Permissions());
        f.doc->setFormat(Shot::Format::jpeg);
        QCOMPARE(QFileInfo(*f.doc->exportToTemp()).fileName(), QStringLiteral("Shot (edited).jpg"));
        // One PNG and one JPEG, with nothing else left in the folder. This holds only as long as
        // other tests here that call exportToTemp() with another name remove their file.
        QCOMPARE(QDir(ShotDocument::exportFolder()).entryList(QDir::Files).size(), 2);
    }

    // The size is given in points and the factor turns it into pixels: 200 × 150 at 2 is 400 ×
    // 300. The preview keeps an alpha channel even though this picture and its gradient leave
    // nothing transparent.
    void previewIsNeverOpaque()
    {
        DocFixture f(false);
        f.doc->load(picture(300, 200));
        const QImage preview = f.doc->renderPreview(QSizeF(200, 150), 2);
        QCOMPARE(preview.size(), QSize(400, 300));
        QVERIFY(preview.hasAlphaChannel());
    }

    void tiltedCornersArePinned()
    {
        DocFixture f(false);
        f.doc->load(picture(1600, 1000));
        f.doc->setTilt(8);
        const ShotCanvas::Geometry g = ShotCanvas::geometry(*f.doc, QSizeF(1820, 1220), false);
        QVERIFY(g.tilt);
        const QPolygonF corners = g.corners();
        // Turned 8° about (0.35, −1, 0), seen from two longer sides away: the left edge recedes,
        // the right one comes closer.
        const QList<QPointF> pinned{{148.724, 131.967}, {1725.708, 94.759}, {1734.754, 1127.894}, {135.101, 1099.464}};
        // The corners go clockwise from the top left. Untilted they would be at 110 and 1710
        // across and at 110 and 1110 down. Here the left edge is about 967 high and the right one
        // about 1033, against 1000, which is the perspective described above.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(QLineF(corners[i], pinned[i]).length() < 0.05,
                     qPrintable(QStringLiteral("%1: %2, %3").arg(i).arg(corners[i].x(), 0, 'f', 3).arg(corners[i].y(), 0, 'f', 3)));
        // Asking for a flat geometry wins over the document's own tilt of 8.
        QVERIFY(!ShotCanvas::geometry(*f.doc, QSizeF(1820, 1220), true).tilt);
    }

    void sampleRenders_data()
    {
        QTest::addColumn<bool>("tilt");
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<double>("scale");
        QTest::newRow("flat png 1x") << false << false << 1.0;
        QTest::newRow("tilted png 2x") << true << false << 2.0;
        QTest::newRow("tilted jpeg 1x") << true << true << 1.0;
        QTest::newRow("flat jpeg 2x") << false << true << 2.0;
    }
    void sampleRenders()
    {
        QFETCH(bool, tilt);
        QFETCH(bool, jpeg);
        QFETCH(double, scale);
        QImage shot(1600, 1000, QImage::Format_RGB32);
        QPainter p(&shot);
        QLinearGradient g(0, 0, 1600, 1000);
        g.setColorAt(0, QColor(245, 245, 250));
        g.setColorAt(1, QColor(200, 210, 230));
        p.fillRect(shot.rect(), g);
        // Thirty tiles, six to a row, make five rows. The last ends at 1530 × 880, inside the
        // picture, and the hues run to 348, just short of repeating the first.
        for (int i = 0; i < 30; ++i)
            p.fillRect(QRect(80 + (i % 6) * 250, 80 + (i / 6) * 170, 200, 120), QColor::fromHsv(i * 12, 120, 220));
        // The painter must be finished before the picture is loaded, since it would otherwise
        // still be active on an image that the document now uses.
        p.end();
        DocFixture f(false);
        f.doc->load(shot);
        SampleShot::apply(*f.doc, tilt);
        f.doc->setFormat(jpeg ? Shot::Format::jpeg : Shot::Format::png);
        f.doc->setExportScale(scale);
        const std::optional<QByteArray> data = f.doc->exportData();
        QVERIFY(data);
        const QImage image = QImage::fromData(*data);
        // The sample's canvas is 1600 × 900 whatever the picture's shape, the tilt or the format;
        // only the export scale changes the size put out, here to 3200 × 1800 at 2.
        QCOMPARE(image.size(), (QSizeF(1600, 900) * scale).toSize());
        // Tilt, format and scale are all in the name, so no row overwrites another's file. The
        // encoded bytes are written as they are, not decoded and saved again, so the file shows
        // exactly what an export gives.
        QFile out(QStringLiteral("renders/sample-%1-%2-%3x.%4")
                      .arg(tilt ? "tilted" : "flat", jpeg ? "jpeg" : "png")
                      .arg(scale)
                      .arg(jpeg ? "jpg" : "png"));
        QDir().mkpath(QStringLiteral("renders"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(*data);
    }
};

HALVANE_TEST_GUI_MAIN(ShotRenderTest)
#include "tst_shotrender.moc"
