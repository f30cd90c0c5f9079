/*
 * Runs the PDF actions of FileOps on real files and checks what they leave on disk. Most tests ask
 * ActionsFixture for a folder, build sources in it, call an action and compare the Result: the
 * name of the written file, its page count or its rendered pages on success, the exact sentence on
 * failure. Output names are compared in full, so a folder must not hold results from an earlier
 * run. The full disk test works instead on a small disk mounted under dir, which initTestCase sets
 * before the first test.
 */
#include "Actions/FileActionOptions.h"
#include "Actions/FileOps.h"
#include "ActionsFixture.h"
#include "Platform/Text/TextRecognition.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QScopeGuard>

class TestPdfOps : public QObject {
    Q_OBJECT

    QString dir;

    // Gives -1 for a file whose pages can't be counted, so a comparison fails with a number to
    // read instead of dereferencing an empty result.
    int pagesOf(const QString& path)
    {
        const auto count = FileOps::pageCount(path);
        return count ? *count : -1;
    }

private slots:
    void initTestCase()
    {
        ActionsFixture::moveTemporaryFolder();
        dir = ActionsFixture::work(QStringLiteral("pdf"));
    }

    void pageText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        // The text counts pages from 1, the expected indexes from 0: "1-3, 5" becomes 0, 1, 2, 4.
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("blank") << "  " << 3 << QList<int>{0, 1, 2};
        QTest::newRow("range and single") << "1-3, 5" << 9 << QList<int>{0, 1, 2, 4};
        // A reversed range gives the same ascending pages as "3-5"; it doesn't reverse their
        // order.
        QTest::newRow("reversed") << "5-3" << 9 << QList<int>{2, 3, 4};
        QTest::newRow("duplicates kept") << "2,2" << 9 << QList<int>{1, 1};
        // Blanks separate pieces just as commas do, so this is page 1 and page 3 and not the range
        // between them.
        QTest::newRow("blanks split") << "1 - 3" << 9 << QList<int>{0, 2};
        QTest::newRow("junk piece") << "x-4" << 9 << QList<int>{3};
        // Page 0 would become index -1, so it has to be dropped.
        QTest::newRow("zero") << "0" << 9 << QList<int>{};
        QTest::newRow("leading hyphen") << "-2" << 9 << QList<int>{1};
        QTest::newRow("double comma") << "1,,3" << 9 << QList<int>{0, 2};
        QTest::newRow("three numbers") << "1-2-3" << 9 << QList<int>{};
        // Only the plain hyphen makes a range here; with an en dash the whole piece gives no page,
        // not even page 1.
        QTest::newRow("en dash") << QString::fromUtf8("1–3") << 9 << QList<int>{};
        // A range is cut at the last page: 2-5 in a file of 3 leaves pages 2 and 3.
        QTest::newRow("past the end") << "2-5" << 3 << QList<int>{1, 2};
        QTest::newRow("plus sign") << "+2" << 3 << QList<int>{1};
        // The upper bound is the largest 32-bit int, so the range has to be cut to the page count
        // before it is walked, or this row would take very long or overflow.
        QTest::newRow("huge range on a short file") << "1-2147483647" << 3 << QList<int>{0, 1, 2};
        QTest::newRow("huge reversed range") << "2000000000-2" << 3 << QList<int>{1, 2};
    }

    void pageText()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QList<int>, expected);
        QCOMPARE(FileOps::pages(text, count), expected);
    }

    void mergeSkipsOtherKindsAndCounts()
    {
        const QString folder = ActionsFixture::fresh("merge");
        const QString a = ActionsFixture::pdf(folder + "/a.pdf", 2);
        const QString img = ActionsFixture::image(folder + "/b.jpg", 300, 200);
        const QString txt = ActionsFixture::junk(folder + "/c.txt");
        // Two pages from the PDF and one for the image make the 3 checked below; the text file is
        // passed over without an error.
        const auto out = FileOps::merge({a, img, txt}, "Combined");
        QVERIFY2(out.has_value(), out ? "" : qPrintable(out.error().message));
        QCOMPARE(QFileInfo(*out).fileName(), QStringLiteral("Combined.pdf"));
        QCOMPARE(pagesOf(*out), 3);
        // The first result is still there, so the same name must get a number and not overwrite
        // it.
        const auto second = FileOps::merge({a}, "Combined");
        QCOMPARE(QFileInfo(*second).fileName(), QStringLiteral("Combined (2).pdf"));
        // A name typed by the user can't leave the folder.
        const auto typed = FileOps::merge({a}, "../escape");
        QCOMPARE(QFileInfo(*typed).absolutePath(), folder);
    }

    // A file of another kind is skipped, and it is an error only when nothing else remains. A file
    // named .pdf or .png whose content can't be read fails the whole merge instead, even beside a
    // good one.
    void mergeFailures()
    {
        const QString folder = ActionsFixture::fresh("mergefail");
        const auto nothing = FileOps::merge({ActionsFixture::junk(folder + "/t.txt")}, "Combined");
        QCOMPARE(nothing.error().message, QStringLiteral("Nothing to put in a PDF."));
        const QString good = ActionsFixture::pdf(folder + "/good.pdf", 1);
        const auto broken = FileOps::merge({good, ActionsFixture::junk(folder + "/bad.pdf")}, "Combined");
        QCOMPARE(broken.error().message, QStringLiteral("Can't open bad.pdf."));
        const auto badImage = FileOps::merge({good, ActionsFixture::junk(folder + "/bad.png")}, "Combined");
        QCOMPARE(badImage.error().message, QStringLiteral("Can't read bad.png."));
        QVERIFY(!QFileInfo::exists(folder + "/Combined.pdf")); // the failed merges left nothing
    }

    void extract()
    {
        const QString folder = ActionsFixture::fresh("extract");
        const QString report = ActionsFixture::pdf(folder + "/Report.pdf", 3);
        // With false all picked pages go into one file, and its name carries the typed text
        // without the blank after the comma.
        const auto one = FileOps::extract(report, "1-2, 3", false);
        QVERIFY(one.has_value());
        QCOMPARE(QFileInfo(one->front()).fileName(), QStringLiteral("Report (pages 1-2,3).pdf"));
        QCOMPARE(pagesOf(one->front()), 3);
        // With true each picked page gets its own file. The page asked for twice is written twice,
        // and the second name takes its number inside the brackets.
        const auto each = FileOps::extract(report, "2,2", true);
        QVERIFY(each.has_value());
        QCOMPARE(each->size(), 2);
        QCOMPARE(QFileInfo(each->at(0)).fileName(), QStringLiteral("Report (page 2).pdf"));
        QCOMPARE(QFileInfo(each->at(1)).fileName(), QStringLiteral("Report (page 2 2).pdf"));
        QCOMPARE(pagesOf(each->at(1)), 1);
        // Blank text picks the whole file, so the name has no page numbers to show.
        const auto whole = FileOps::extract(report, "", false);
        QCOMPARE(QFileInfo(whole->front()).fileName(), QStringLiteral("Report (pages).pdf"));
        const auto none = FileOps::extract(report, "9", false);
        QCOMPARE(none.error().message, QString::fromUtf8("No pages match “9”. Report.pdf has 3."));
    }

    // On a full disk every PDF the actions write fails with a sentence, and nothing of the attempt
    // is left beside the source (qpdf once reported an empty file written).
    void aFullDiskWritesNoPdf_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("rotate") << "rotate"
                                << "Couldn't write turn (rotated).pdf.";
        QTest::newRow("extract") << "extract"
                                 << "Couldn't write turn (pages).pdf.";
        QTest::newRow("merge") << "merge"
                               << "Couldn't write Joined.pdf.";
        // This message names the source, while the three above name the file that couldn't be
        // written.
        QTest::newRow("compress") << "compress"
                                  << "Couldn't compress turn.pdf.";
    }
    void aFullDiskWritesNoPdf()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        if (!SmallDisk::available())
            QSKIP("No mount namespace here for a small disk.");
        const QString disk = dir + "/disk";
        QVERIFY(SmallDisk::mount(disk));
        // Set up only once the mount has worked, and it also runs when a check below returns
        // early, so the disk doesn't stay mounted.
        const auto unmount = qScopeGuard([&] { SmallDisk::unmount(disk); });
        // The source must be written before fill() takes the remaining room.
        const QString src = ActionsFixture::pdf(disk + "/turn.pdf", 2);
        QVERIFY(!src.isEmpty());
        SmallDisk::fill(disk);

        Result<QString> out = fail(QString());
        if (action == "rotate")
            out = FileOps::rotate(src, 90);
        else if (action == "extract") {
            // extract gives a list of paths, so its first entry or its error is carried over to
            // share the checks below with the other actions.
            const auto files = FileOps::extract(src, "", false);
            if (files)
                out = files->value(0);
            else
                out = std::unexpected(files.error());
        } else if (action == "merge")
            out = FileOps::merge({src, src}, "Joined");
        else
            out = FileOps::compressPDF(src);
        // If the action reports success after all, the failure text shows the path it claims to
        // have written.
        QVERIFY2(!out, qPrintable(out.value_or(QString())));
        QCOMPARE(out.error().message, message);
        // Hidden files are listed too, so a temporary file with a leading dot would also be
        // caught. QDir sorts by name, which fixes the order compared here.
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList({"filler", "turn.pdf"}));
    }

    void rotate()
    {
        const QString folder = ActionsFixture::fresh("rotate");
        const QString src = ActionsFixture::pdf(folder + "/turn.pdf", 2);
        // -90 is the same turn as 270, the figure the sum below starts from.
        const auto left = FileOps::rotate(src, -90);
        QVERIFY(left.has_value());
        QCOMPARE(QFileInfo(*left).fileName(), QStringLiteral("turn (rotated).pdf"));
        // An angle beyond a full turn is accepted, and it adds to the turn the page already has.
        const auto back = FileOps::rotate(*left, 450);
        QVERIFY(back.has_value());
        // 270 + 450 = 720: upright again; the rendered page is portrait as at the start.
        const auto images = FileOps::pdfToImages(*back, 0.5);
        const auto turned = FileOps::pdfToImages(*left, 0.5);
        QVERIFY(images && turned);
        const QSize upright = QImageReader(images->front()).size();
        const QSize sideways = QImageReader(turned->front()).size();
        QVERIFY(upright.height() > upright.width());
        // Swapped width and height prove a quarter turn but not its direction;
        // rotateLevelsEachTurnThePage checks that.
        QCOMPARE(sideways, upright.transposed());
    }

    // Each turn the Rotate segment offers, on a page whose text sits in its top left corner, so
    // that every turn puts the text in another corner: the one its label names.
    void rotateLevelsEachTurnThePage_data()
    {
        QTest::addColumn<int>("degrees");
        QTest::addColumn<QString>("label");
        // The rows come from the choices themselves, so a choice added there is tested here and
        // fails at the label check until its corner is listed.
        for (const FileActionOptions::Choice& c : FileActionOptions::choices(QStringLiteral("rotation")))
            QTest::addRow("%s", qPrintable(c.label)) << c.value.toInt() << c.label;
    }
    void rotateLevelsEachTurnThePage()
    {
        QFETCH(int, degrees);
        QFETCH(QString, label);
        const QString folder = ActionsFixture::fresh("turns");
        const QString src = ActionsFixture::pdf(folder + "/turn.pdf", 1);
        const auto turned = FileOps::rotate(src, degrees);
        QVERIFY2(turned, qPrintable(turned ? QString() : turned.error().message));
        const auto pages = FileOps::pdfToImages(*turned, 0.5);
        QVERIFY(pages && !pages->isEmpty());
        // One known format makes the alpha test below meaningful: a clear pixel can have a grey
        // value of 0 and would otherwise count as ink.
        const QImage page = QImage(pages->front()).convertToFormat(QImage::Format_ARGB32);
        // The corner that holds the ink: right of the middle, below the middle.
        qint64 x = 0, y = 0, ink = 0;
        for (int row = 0; row < page.height(); ++row)
            for (int col = 0; col < page.width(); ++col)
                if (const QRgb p = page.pixel(col, row); qAlpha(p) > 128 && qGray(p) < 128) {
                    x += col;
                    y += row;
                    ++ink;
                }
        // Also guards the divisions below, and catches an image that didn't load, which has no
        // pixels.
        QVERIFY(ink > 0);
        // The mean position of the dark pixels decides: on a page 210 wide, a mean column of 40 is
        // not past 105, so the text is on the left.
        const bool right = x / ink > page.width() / 2, below = y / ink > page.height() / 2;
        const QString corner = QString::fromLatin1(below ? "bottom " : "top ") + QString::fromLatin1(right ? "right" : "left");
        // Text starting at the top left moves clockwise, one corner for each quarter turn.
        const QHash<QString, QString> expected{
            {QString::fromUtf8("90° right"), "top right"}, {QString::fromUtf8("180°"), "bottom right"}, {QString::fromUtf8("90° left"), "bottom left"}};
        QVERIFY2(expected.contains(label), qPrintable(label));
        QCOMPARE(corner, expected.value(label));
    }

    void pagesToImages()
    {
        const QString folder = ActionsFixture::fresh("toimages");
        const QString src = ActionsFixture::pdf(folder + "/Deck.pdf", 12);
        // The usual output folder exists already, so the export has to pick "Deck pages (2)" and
        // leave this one alone.
        QDir().mkpath(folder + "/Deck pages");
        const auto pages = FileOps::pdfToImages(src, 2);
        QVERIFY2(pages.has_value(), pages ? "" : qPrintable(pages.error().message));
        QCOMPARE(pages->size(), 12);
        // With 12 pages the numbers are padded to two digits, which keeps the files in page order
        // when sorted by name.
        QCOMPARE(pages->front(), folder + "/Deck pages (2)/Page 01.png");
        QCOMPARE(pages->back(), folder + "/Deck pages (2)/Page 12.png");
        const QSize size = QImageReader(pages->front()).size();
        // The scale is pixels per point: A5 is 420 points wide, so a scale of 2 gives 840 pixels.
        QCOMPARE(size.width(), int(QPageSize(QPageSize::A5).sizePoints().width() * 2));
    }

    void textLayer()
    {
        const QString folder = ActionsFixture::fresh("text");
        const auto text = FileOps::pdfText(ActionsFixture::pdf(folder + "/t.pdf", 2));
        QVERIFY(text.has_value());
        QVERIFY2(text->contains("Page 1 text") && text->contains("Page 2 text"), qPrintable(*text));
    }

    void scannedTextIsRecognised()
    {
        const QString folder = ActionsFixture::fresh("scan");
        const QString img = folder + "/scan.png";
        ActionsFixture::textImage("SCANNED INVOICE", 1200, 500).save(img);
        // The page made from a picture has no text of its own, so pdfText can find the words only
        // by recognising them.
        const auto pdf = FileOps::merge({img}, "scan");
        QVERIFY(pdf.has_value());
        const auto text = FileOps::pdfText(*pdf);
        QVERIFY2(text.has_value(), text ? "" : qPrintable(text.error().message));
        QVERIFY2(text->contains("INVOICE"), qPrintable(*text));
    }

    void compressDownsamplesImages()
    {
        const QString folder = ActionsFixture::fresh("compress");
        // A page holding a large raw image: the compressed copy must be smaller and still open.
        QImage big(2400, 1800, QImage::Format_RGB32);
        // Each channel wraps at 256 at its own pace, red about every 37 columns (256 / 7), so the
        // picture has detail everywhere and no flat areas.
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                big.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
        big.save(folder + "/photo.png");
        const auto pdf = FileOps::merge({folder + "/photo.png"}, "photo");
        QVERIFY(pdf.has_value());
        const auto out = FileOps::compressPDF(*pdf);
        QVERIFY2(out.has_value(), out ? "" : qPrintable(out.error().message));
        QCOMPARE(QFileInfo(*out).fileName(), QStringLiteral("photo (compressed).pdf"));
        QVERIFY(FileOps::fileSize(*out) < FileOps::fileSize(*pdf));
        QCOMPARE(pagesOf(*out), 1);

        const QString textOnly = ActionsFixture::pdf(folder + "/plain.pdf", 1);
        const auto again = FileOps::compressPDF(textOnly);
        // A page with only text may or may not shrink, so both outcomes pass; a refusal must give
        // this sentence and leave no copy behind.
        if (!again) {
            QCOMPARE(again.error().message, QStringLiteral("plain.pdf is already as small as this gets."));
            QVERIFY(!QFileInfo::exists(folder + "/plain (compressed).pdf"));
        }
    }

    void lockedAndBroken()
    {
        const QString folder = ActionsFixture::fresh("locked");
        const QString open = ActionsFixture::pdf(folder + "/open.pdf", 1);
        QProcess qpdf;
        // The two passwords and the key length in bits end at "--"; source and target follow. A
        // missing qpdf fails the check below and doesn't skip the test.
        qpdf.start("qpdf", {"--encrypt", "user", "owner", "256", "--", open, folder + "/secret.pdf"});
        QVERIFY(qpdf.waitForFinished() && qpdf.exitCode() == 0);
        const QString secret = folder + "/secret.pdf";
        QCOMPARE(FileOps::rotate(secret, 90).error().message, QStringLiteral("secret.pdf is password-protected."));
        QCOMPARE(FileOps::pdfText(secret).error().message, QStringLiteral("secret.pdf is password-protected."));
        QCOMPARE(FileOps::pdfToImages(secret, 1).error().message, QStringLiteral("secret.pdf is password-protected."));
        QCOMPARE(FileOps::merge({secret}, "x").error().message, QStringLiteral("secret.pdf is password-protected."));
        const QString junk = ActionsFixture::junk(folder + "/junk.pdf");
        QCOMPARE(FileOps::extract(junk, "1", false).error().message, QStringLiteral("Can't open junk.pdf."));
        QCOMPARE(FileOps::compressPDF(junk).error().message, QStringLiteral("Can't open junk.pdf."));
        // Just open.pdf, secret.pdf and junk.pdf may remain. Folders count as well, so an image
        // folder left by pdfToImages would show up.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
    }
};

HALVANE_SMALL_DISK_TEST_MAIN(TestPdfOps, QGuiApplication)
#include "tst_pdfops.moc"
