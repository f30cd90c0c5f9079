/*
 * Drives the editor's side panels and toolbar through EditorControls, without a window, and reads
 * the results from the document behind it. Most tests make a DocFixture, put an EditorControls
 * over its document, call what a button or field would call, and compare the document's state or
 * the text the controls give back. The rest call static helpers that need no document. Tests that
 * change the default locale set it back at their end, since the whole process shares it. Drops and
 * drags go through real files in temporary folders.
 */
#include "Settle.h"
#include "Editor/EditorControls.h"
#include "EditorFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>

class EditorControlsTest : public QObject {
    Q_OBJECT

    static QString writeImage(const QString& path, int w, int h)
    {
        // The file's suffix chooses the format it is written in.
        picture(w, h).save(path);
        return path;
    }

private slots:
    void valueTexts_data()
    {
        // The rows hold texts already made by the helpers, so the test itself has just two strings
        // to compare.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padding 0.09") << EditorControls::percentText(0.09) << "9%";
        QTest::newRow("padding 0.125 truncates") << EditorControls::percentText(0.125) << "12%";
        // In doubles 0.29 × 100 comes out a hair under 29, so plain truncation would show 28%. The
        // helper has to absorb that and still cut 12.5 down to 12.
        QTest::newRow("0.29 isn't 28 by binary noise") << EditorControls::percentText(0.29) << "29%";
        QTest::newRow("shadow 0.6") << EditorControls::percentText(0.6) << "60%";
        QTest::newRow("size 1") << EditorControls::percentText(1.0) << "100%";
        QTest::newRow("corners 22") << EditorControls::plainText(22) << "22";
        // Cut toward zero, -7.5 is -7; rounding down would give -8.
        QTest::newRow("tilt -7.5 toward zero") << EditorControls::plainText(-7.5, QStringLiteral("°")) << "-7°";
        QTest::newRow("tilt 0") << EditorControls::plainText(0, QStringLiteral("°")) << "0°";
    }

    void valueTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void sizeLabel_data()
    {
        QTest::addColumn<QSizeF>("custom");
        QTest::addColumn<double>("scale");
        QTest::addColumn<Shot::Format>("format");
        QTest::addColumn<QString>("label");
        QTest::newRow("2×") << QSizeF(1200, 675) << 2.0 << Shot::Format::png << "2400 × 1350 px · PNG";
        // The fractions go without rounding, so 675.9 shows as 675.
        QTest::newRow("fractions dropped") << QSizeF(1200.7, 675.9) << 1.0 << Shot::Format::jpeg << "1200 × 675 px · JPEG";
    }

    void sizeLabel()
    {
        QFETCH(QSizeF, custom);
        QFETCH(double, scale);
        QFETCH(Shot::Format, format);
        QFETCH(QString, label);
        DocFixture f(false);
        EditorControls controls(*f.doc);
        // The spy has to listen before the setters run, or their signals would be missed.
        QSignalSpy changed(&controls, &EditorControls::sizeLabelChanged);
        // The custom size counts as the canvas size under the custom preset, so that is chosen
        // first.
        f.doc->setPreset(QStringLiteral("custom"));
        f.doc->setCustomSize(custom);
        f.doc->setExportScale(scale);
        f.doc->setFormat(format);
        QCOMPARE(controls.sizeLabel(), label);
        QVERIFY(!changed.isEmpty());
    }

    void previewScale_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<double>("scale");
        // The numbers come from 936 by 680 usable points in the 1000 × 800 area. Here the width is
        // the tighter: 936 / 1600 = 0.585 against 680 / 1000 = 0.68. For the tall canvas it is the
        // height, 680 / 1360 = 0.5.
        QTest::newRow("large canvas shrinks") << QSizeF(1000, 800) << QSizeF(1600, 1000) << 0.585;
        QTest::newRow("tall canvas by height") << QSizeF(1000, 800) << QSizeF(1000, 1360) << 0.5;
        // Both sides would allow more than 2 here, but a canvas is never shown larger than its own
        // size.
        QTest::newRow("small canvas stays at 1") << QSizeF(1000, 800) << QSizeF(400, 300) << 1.0;
    }

    void previewScale()
    {
        QFETCH(QSizeF, area);
        QFETCH(QSizeF, canvas);
        QFETCH(double, scale);
        QCOMPARE(EditorControls::previewScale(area, canvas), scale);
        QCOMPARE(canvas * EditorControls::previewScale(area, canvas), canvas * scale);
    }

    void customSide_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width"); // -1: refused
        QTest::newRow("plain") << "en_US"
                               << "1600" << 1600.0;
        // The field takes any side from 1 to 16384, both included, even one smaller than the
        // canvas will really be.
        QTest::newRow("below the canvas minimum") << "en_US"
                                                  << "50" << 50.0;
        QTest::newRow("lowest") << "en_US"
                                << "1" << 1.0;
        QTest::newRow("highest") << "en_US"
                                 << "16384" << 16384.0;
        QTest::newRow("over the highest") << "en_US"
                                          << "16385" << -1.0;
        QTest::newRow("zero") << "en_US"
                              << "0" << -1.0;
        QTest::newRow("negative") << "en_US"
                                  << "-5" << -1.0;
        QTest::newRow("not a number") << "en_US"
                                      << "wide" << -1.0;
        QTest::newRow("empty") << "en_US"
                               << "" << -1.0;
        // The text is read by the default locale's rules: in German the comma is the decimal sign
        // and the point groups thousands, so 1600.5 is no number there and is refused.
        QTest::newRow("decimal comma") << "de_DE"
                                       << "1600,5" << 1600.5;
        QTest::newRow("decimal point in a comma locale") << "de_DE"
                                                         << "1600.5" << -1.0;
    }

    void customSide()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(double, width);
        // Set before the controls are made, so that all they do with numbers happens under this
        // row's locale.
        QLocale::setDefault(QLocale(locale));
        DocFixture f(false);
        EditorControls controls(*f.doc);
        f.doc->setPreset(QStringLiteral("custom"));
        QCOMPARE(controls.setCustomWidth(text), width > 0);
        // A refused text leaves the size as it was, here the 1600 × 1000 a new document starts
        // with.
        QCOMPARE(f.doc->customSize(), QSizeF(width > 0 ? width : 1600, 1000));
        // Back to the starting size, so that the height is checked without the width just set.
        f.doc->setCustomSize(QSizeF(1600, 1000));
        QCOMPARE(controls.setCustomHeight(text), width > 0);
        QCOMPARE(f.doc->customSize(), QSizeF(1600, width > 0 ? width : 1000));
        QLocale::setDefault(QLocale::c());
    }

    // Each side may reach 16384, but the canvas holds at most 100 megapixels.
    void customCanvasIsBoundedByPixels_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("accepted");
        // Exactly 100,000,000 pixels are still allowed. For the widest side the limit falls
        // between 16384 × 6103 = 99,991,552 and 16384 × 6104 = 100,007,936.
        QTest::newRow("10000 × 10000") << QSizeF(10000, 10000) << true;
        QTest::newRow("10000 × 10001") << QSizeF(10000, 10001) << false;
        QTest::newRow("16384 × 6103") << QSizeF(16384, 6103) << true;
        QTest::newRow("16384 × 6104") << QSizeF(16384, 6104) << false;
        QTest::newRow("16384 × 16384") << QSizeF(16384, 16384) << false;
    }
    void customCanvasIsBoundedByPixels()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, accepted);
        DocFixture f(false);
        EditorControls controls(*f.doc);
        f.doc->setPreset(QStringLiteral("custom"));
        // With the other side at 1000 even the widest value stays under the limit, at 16,384,000
        // pixels, so the first side is accepted in every row and the second decides.
        f.doc->setCustomSize(QSizeF(1000, 1000));
        // Going through sideText writes the number in the form the setter reads back.
        QVERIFY(controls.setCustomWidth(controls.sideText(size.width())));
        QCOMPARE(controls.setCustomHeight(controls.sideText(size.height())), accepted);
        QCOMPARE(f.doc->customSize(), accepted ? size : QSizeF(size.width(), 1000));
        // The same from the other side: the width is the one refused.
        f.doc->setCustomSize(QSizeF(1000, size.height()));
        QCOMPARE(controls.setCustomWidth(controls.sideText(size.width())), accepted);
        QCOMPARE(f.doc->customSize(), accepted ? size : QSizeF(1000, size.height()));
    }

    void customFieldsShowTheSize()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        DocFixture f(false);
        EditorControls controls(*f.doc);
        // A whole side is shown without decimals and without the locale's thousands point, so it
        // can be typed back as it stands.
        QCOMPARE(controls.sideText(f.doc->customSize().width()), QStringLiteral("1600"));
        QCOMPARE(controls.sideText(1600.5), QStringLiteral("1600,5"));
        f.doc->setPreset(QStringLiteral("custom"));
        controls.setCustomWidth(QStringLiteral("50"));
        // The field keeps the 50 that was typed, and the minimum of 200 is applied when the canvas
        // size is worked out. Typing 500 digit by digit is therefore not disturbed on the way.
        QCOMPARE(f.doc->canvasSize().width(), 200.0);
        QLocale::setDefault(QLocale::c());
    }

    void swatches()
    {
        DocFixture f(false);
        EditorControls controls(*f.doc);
        // A new document starts on the first swatch. While the background isn't a plain colour,
        // the colour picker shows a dark grey.
        QCOMPARE(controls.backgroundSwatch(), 0);
        QCOMPARE(controls.solidColor(), QColor::fromRgbF(0.12f, 0.12f, 0.12f));
        controls.pickSolid(Qt::red);
        // A colour picked freely belongs to no swatch, so none may be shown as chosen.
        QCOMPARE(controls.backgroundSwatch(), EditorControls::noSwatch);
        QCOMPARE(controls.solidColor(), QColor(Qt::red));
        controls.pickSwatch(7);
        QCOMPARE(f.doc->background(), Shot::Background::makeGradient(7));
        // No shot yet: the blurred swatch is plain grey in the view, and still chosen.
        controls.pickSwatch(EditorControls::blurredSwatch);
        QCOMPARE(controls.backgroundSwatch(), EditorControls::blurredSwatch);
        controls.pickSwatch(EditorControls::transparentSwatch);
        QCOMPARE(f.doc->background().kind, Shot::Background::Kind::none);
        // The red picked earlier isn't remembered: once the background is something else, the
        // picker is back at its grey.
        QCOMPARE(controls.solidColor(), QColor::fromRgbF(0.12f, 0.12f, 0.12f));
    }

    void paletteReachesTheSelectedMark_data()
    {
        QTest::addColumn<int>("selected"); // 0 none, 1 the first box, 2 an id no mark has
        // The document's own colour and width, used for the next marks, change in all three rows.
        // A mark changes only when it is the selected one, and an id that matches no mark is
        // passed over.
        QTest::newRow("no selection") << 0;
        QTest::newRow("selected mark") << 1;
        QTest::newRow("selection gone") << 2;
    }

    void paletteReachesTheSelectedMark()
    {
        QFETCH(int, selected);
        DocFixture f(false);
        EditorControls controls(*f.doc);
        const Annotation first = mark(Shot::Tool::rect, {{0.1, 0.1}, {0.5, 0.5}});
        const Annotation second = mark(Shot::Tool::arrow, {{0.1, 0.1}, {0.5, 0.5}});
        f.doc->setAnnotations({first, second});
        if (selected == 1)
            f.doc->setSelection(first.id);
        if (selected == 2)
            f.doc->setSelection(QUuid::createUuid());
        const QColor blue = Shot::palette()[4];
        controls.pickColor(blue);
        controls.pickWidth(12);
        QCOMPARE(f.doc->color(), blue);
        QCOMPARE(f.doc->strokeWidth(), 12.0);
        const Annotation after = f.doc->annotations()[0];
        QCOMPARE(after.color == blue, selected == 1);
        // 12 differs from the 5 the marks were made with, so an untouched mark can be told from a
        // changed one.
        QCOMPARE(after.width == 12.0, selected == 1);
        QCOMPARE(f.doc->annotations()[1], second);
    }

    void widthMenu()
    {
        DocFixture f(false);
        EditorControls controls(*f.doc);
        QStringList entries;
        for (double w : EditorControls::widths())
            entries << controls.widthEntry(w);
        // The tick follows the document's stroke width, which starts at 5, the medium one. Each
        // entry is worked out when asked for, so after a pick the tick has moved.
        QCOMPARE(entries, (QStringList{"Thin", "Light", "✓ Medium", "Bold", "Heavy"}));
        controls.pickWidth(3.5);
        QCOMPARE(controls.widthEntry(3.5), QStringLiteral("✓ Light"));
        QCOMPARE(controls.widthEntry(5), QStringLiteral("Medium"));
    }

    void selectedCard_data()
    {
        QTest::addColumn<Shot::Tool>("kind");
        QTest::addColumn<QString>("header");
        // The card has one size slider for all kinds. It writes the font size of texts and steps
        // and the stroke width of drawn shapes, and nothing where the column is empty.
        QTest::addColumn<QString>("sized"); // which field the size slider writes
        QTest::addColumn<QString>("toggle");
        QTest::newRow("rectangle") << Shot::Tool::rect << "SELECTED RECTANGLE"
                                   << "width"
                                   << "Fill";
        QTest::newRow("ellipse") << Shot::Tool::ellipse << "SELECTED ELLIPSE"
                                 << "width"
                                 << "Fill";
        QTest::newRow("step") << Shot::Tool::step << "SELECTED NUMBERED STEP"
                              << "fontSize"
                              << "";
        QTest::newRow("text") << Shot::Tool::text << "SELECTED TEXT"
                              << "fontSize"
                              << "Background";
        QTest::newRow("pen") << Shot::Tool::pen << "SELECTED PEN"
                             << "width"
                             << "";
        QTest::newRow("blur: header and colour only") << Shot::Tool::blur << "SELECTED BLUR"
                                                      << ""
                                                      << "";
        QTest::newRow("spotlight: header and colour only") << Shot::Tool::spotlight << "SELECTED SPOTLIGHT"
                                                           << ""
                                                           << "";
    }

    void selectedCard()
    {
        QFETCH(Shot::Tool, kind);
        QFETCH(QString, header);
        QFETCH(QString, sized);
        QFETCH(QString, toggle);
        DocFixture f(false);
        EditorControls controls(*f.doc);
        const Annotation a = mark(kind, {{0.1, 0.1}, {0.5, 0.5}});
        f.doc->setAnnotations({a});
        // A mark being there isn't enough: the card appears once it is selected.
        QVERIFY(!controls.hasSelectedMark());
        QVERIFY(controls.selectedHeader().isEmpty());
        f.doc->setSelection(a.id);
        QVERIFY(controls.hasSelectedMark());
        QCOMPARE(controls.selectedHeader(), header);
        QCOMPARE(controls.markToggle(), toggle);
        QCOMPARE(controls.markSizeLabel(), sized == "fontSize" ? "Size" : sized == "width" ? "Width"
                                                                                           : "");
        QCOMPARE(controls.markHasText(), kind == Shot::Tool::text);
        QCOMPARE(controls.markHasNumber(), kind == Shot::Tool::step);
        // All the setters are called for every kind, to show that a blur or spotlight ignores a
        // size and that the field not meant for the kind stays as it was.
        controls.setMarkSize(a.id.toString(), 40);
        // Numbers start at 1, so 0 is raised to it.
        controls.setMarkNumber(a.id.toString(), 0);
        controls.setMarkColor(a.id.toString(), Qt::green);
        const Annotation after = controls.selectedMark();
        QCOMPARE(after.fontSize, sized == "fontSize" ? 40.0 : a.fontSize);
        QCOMPARE(after.width, sized == "width" ? 40.0 : a.width);
        QCOMPARE(after.number, 1);
        QCOMPARE(after.color, QColor(Qt::green));
        QCOMPARE(f.doc->color(), QColor::fromRgbF(1, 0.27f, 0.27f)); // the card's picker leaves the document's colour

        // The mark gone: the card's late writes are dropped.
        f.doc->deleteSelection();
        // The setters name their mark by id rather than writing to whatever is selected now, so a
        // field that commits late can't alter another mark.
        controls.setMarkText(a.id.toString(), QStringLiteral("late"));
        QVERIFY(f.doc->annotations().isEmpty());
    }

    void presetOutlines_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSizeF>("outline");
        QTest::addColumn<QString>("symbol");
        // The longer side is drawn 22 long and the other follows the ratio: 22 × 900 / 1600 =
        // 12.375.
        QTest::newRow("1600 × 900") << "x" << QSizeF(22, 12.375) << "";
        QTest::newRow("1080 × 1920") << "story" << QSizeF(12.375, 22) << "";
        QTest::newRow("square") << "square" << QSizeF(22, 22) << "";
        QTest::newRow("fit") << "auto" << QSizeF(22, 22 * 11 / 16.0) << "arrow.up.left.and.arrow.down.right";
        QTest::newRow("custom") << "custom" << QSizeF(22, 22 * 11 / 16.0) << "slider.horizontal.3";
    }

    void presetOutlines()
    {
        QFETCH(QString, id);
        QFETCH(QSizeF, outline);
        QFETCH(QString, symbol);
        const QList<EditorPreset> presets = EditorControls::presets();
        const auto it = std::find_if(presets.begin(), presets.end(), [&](const EditorPreset& p) { return p.id == id; });
        QVERIFY(it != presets.end());
        QCOMPARE(it->outline, outline);
        QCOMPARE(it->symbol, symbol);
    }

    void paletteTools()
    {
        const QList<EditorTool> tools = EditorControls::tools();
        // These are the 11 kinds of mark plus select and crop. The help text ends with the tool's
        // key.
        QCOMPARE(tools.size(), 13);
        QCOMPARE(tools[1].help, QStringLiteral("Arrow (A)"));
        QCOMPARE(tools[8].help, QStringLiteral("Numbered step (N)"));
        QStringList starts;
        for (const EditorTool& t : tools)
            if (t.groupStart)
                starts << Shot::raw(t.tool);
        // A group start is where the palette sets a gap or divider, so reordering the tools means
        // checking these four as well.
        QCOMPARE(starts, (QStringList{"arrow", "pen", "blur", "crop"}));
    }

    void headlines()
    {
        DocFixture f(false);
        EditorControls controls(*f.doc);
        // Another tool is set first, so that the change to select made by adding a headline can be
        // seen.
        f.doc->setTool(Shot::Tool::pen);
        controls.addHeadline();
        controls.addHeadline();
        QCOMPARE(f.doc->texts().size(), 2);
        QCOMPARE(f.doc->selectedText(), f.doc->texts()[1].id);
        QCOMPARE(f.doc->tool(), Shot::Tool::select);

        const Annotation box = mark(Shot::Tool::rect, {{0.1, 0.1}, {0.5, 0.5}});
        f.doc->setAnnotations({box});
        f.doc->setSelection(box.id);
        // Selecting a mark leaves the headline selected too, whereas choosing a headline, as
        // below, lets go of the mark.
        QCOMPARE(controls.selectedHeadline(), 1);
        const QUuid first = f.doc->texts()[0].id;
        controls.selectHeadline(0);
        QCOMPARE(f.doc->selectedText(), first);
        QCOMPARE(controls.selectedHeadline(), 0);
        QVERIFY(f.doc->selection().isNull());

        // 500 is over the largest headline size and is held at 160.
        controls.setHeadlineSize(0, 500);
        controls.setHeadlineWeight(0, int(Shot::Weight::heavy));
        QCOMPARE(f.doc->texts()[0].size, 160.0);
        QCOMPARE(f.doc->texts()[0].weight, Shot::Weight::heavy);
        // The weights are positions in the list of names: 3 is the heavy just set, and 2 is the
        // bold a new headline starts with.
        QCOMPARE(controls.headlineWeights(), (QList<int>{3, 2}));
        QCOMPARE(EditorControls::weightNames(), (QStringList{"Regular", "Semibold", "Bold", "Heavy"}));
        controls.removeHeadline(0);
        QCOMPARE(f.doc->texts().size(), 1);
        // Removing the selected headline leaves none selected; the one that remains doesn't take
        // its place.
        QCOMPARE(controls.selectedHeadline(), -1);
    }

    void toasts()
    {
        DocFixture f(false);
        // Shorter than a person would need, to keep the test quick, and passed in so that the
        // probe timers below can match it.
        const int toastMs = 300;
        EditorControls controls(*f.doc, nullptr, toastMs);
        // Two different toasts: the second keeps its full time. The toast is read just after the
        // first one's timer has fired.
        controls.flash(QStringLiteral("one"));
        // The probe starts right after the toast's own timer with the same length, so it reads the
        // toast just once that timer has fired.
        const auto afterFirst = Settle::atTimer<QString>(toastMs, [&] { return controls.toast(); });
        controls.flash(QStringLiteral("two"));
        QTRY_VERIFY_WITH_TIMEOUT(afterFirst->has_value(), Settle::limitMs);
        // A toast's timer clears the text only if it is still the one it was started for. The
        // first timer finds "two" instead of "one" and leaves it alone.
        QCOMPARE(**afterFirst, QStringLiteral("two"));
        QTRY_COMPARE_WITH_TIMEOUT(controls.toast(), QString(), 10000);

        // The same text twice: gone with the first timer.
        controls.flash(QStringLiteral("same"));
        const auto afterSame = Settle::atTimer<QString>(toastMs, [&] { return controls.toast(); });
        controls.flash(QStringLiteral("same"));
        QTRY_VERIFY_WITH_TIMEOUT(afterSame->has_value(), Settle::limitMs);
        // Since the timer goes by the text, it can't tell the second "same" from the first and
        // clears it early.
        QCOMPARE(**afterSame, QString()); // the second flash's own timer is still to come
    }

    void drops()
    {
        DocFixture f(false);
        EditorControls controls(*f.doc);
        QTemporaryDir dir;
        // The two pictures differ in size, so the loaded image tells which file was taken.
        const QString first = writeImage(dir.filePath("first.png"), 30, 20);
        const QString second = writeImage(dir.filePath("second.png"), 50, 50);
        QFile text(dir.filePath("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();

        // The first file decides: with a text in front the drop is refused, even though a picture
        // follows, and the document stays empty.
        QVERIFY(!controls.drop({QUrl::fromLocalFile(text.fileName()), QUrl::fromLocalFile(first)}));
        QVERIFY(f.doc->image().isNull());
        QVERIFY(!controls.drop({}));
        // With a picture in front the drop is taken, and the files after it are left out.
        QVERIFY(controls.drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(text.fileName())}));
        QCOMPARE(f.doc->image().size(), QSize(30, 20));
        QCOMPARE(f.doc->sourceUrl(), QUrl::fromLocalFile(first));
        QCOMPARE(controls.title(), QStringLiteral("first"));
        // An address on the web isn't a local file. It is refused, and the picture already open
        // stays.
        QVERIFY(!controls.drop({QUrl(QStringLiteral("https://example.com/a.png"))}));
        QCOMPARE(f.doc->sourceUrl(), QUrl::fromLocalFile(first));
    }

    void dragWritesTheExport()
    {
        DocFixture f(false);
        EditorControls controls(*f.doc);
        QCOMPARE(controls.title(), QStringLiteral("Screenshot Editor"));
        // With no picture loaded there is nothing to export, so neither a drag nor sharing starts.
        QVERIFY(draggedUrl(controls).isEmpty());
        QVERIFY(!controls.share());

        f.doc->load(picture(300, 200));
        f.doc->setFormat(Shot::Format::jpeg);
        const QUrl url(draggedUrl(controls));
        QVERIFY(url.isLocalFile());
        // The picture came from memory and has no file name to borrow, so the export is called
        // "Screenshot"; the suffix follows the chosen format.
        QCOMPARE(QFileInfo(url.toLocalFile()).fileName(), QStringLiteral("Screenshot (edited).jpg"));
        // The reader looks into the file, so this shows that the contents are JPEG and not just
        // the name.
        QCOMPARE(QImageReader(url.toLocalFile()).format(), QByteArray("jpeg"));

        // Every drag writes the file again, in place.
        QFile::remove(url.toLocalFile());
        // With the earlier file removed, finding one at the same path proves that this drag wrote
        // it.
        QCOMPARE(QUrl(draggedUrl(controls)), url);
        QVERIFY(QFile::exists(url.toLocalFile()));
    }
};

HALVANE_TEST_GUI_MAIN(EditorControlsTest)
#include "tst_editorcontrols.moc"
