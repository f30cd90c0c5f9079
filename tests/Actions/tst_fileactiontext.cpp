/*
 * Checks the wording and small layout decisions around file actions by calling FileActionText and
 * FileActionOptions directly, with no job started. Most tests compare a returned text or number
 * with a fixed one, several of them fed row by row from a table in the slot named with _data. The
 * descriptions of files need real ones, which are made in the folder that initTestCase sets up,
 * and the output hint needs real folders at and beside the home.
 */
#include "Actions/FileActionOptions.h"
#include "Actions/FileActionText.h"
#include "ActionsFixture.h"
#include "MediaProbe.h"
#include "Support/Fmt.h"
#include "Support/Paths.h"

#include <QGuiApplication>
#include <QSet>

using A = FileAction::Action;

class TestFileActionText : public QObject {
    Q_OBJECT

    QString dir;

private slots:
    void initTestCase()
    {
        ActionsFixture::moveTemporaryFolder();
        dir = ActionsFixture::work(QStringLiteral("text"));
    }

    // A single PDF is described by its pages and several by their count. In a mix, pictures come
    // before PDFs even though the PDF is given first. A PDF that can't be read falls back to being
    // counted.
    void describeCountsKindsAndSize()
    {
        const QString twelve = ActionsFixture::pdf(dir + "/twelve.pdf", 12);
        const QString one = ActionsFixture::pdf(dir + "/one.pdf", 1);
        const QString image = ActionsFixture::image(dir + "/a.png", 40, 30);
        const QString broken = ActionsFixture::junk(dir + "/broken.pdf");
        // Adds up the sizes on disk, since the exact size of a generated file isn't known
        // beforehand.
        const auto size = [](const QStringList& files) {
            qint64 total = 0;
            for (const QString& f : files)
                total += QFileInfo(f).size();
            return QStringLiteral(" · ") + Fmt::bytes(total);
        };
        QCOMPARE(FileActionText::describe({twelve}, 0), "12 pages" + size({twelve}));
        QCOMPARE(FileActionText::describe({twelve, one}, 0), "2 PDFs" + size({twelve, one}));
        QCOMPARE(FileActionText::describe({one, image}, 0), "1 image + 1 PDF" + size({one, image}));
        QCOMPARE(FileActionText::describe({broken}, 0), "1 PDF" + size({broken}));
    }

    void describeShowsAProbedDuration()
    {
        const QString clip = ActionsFixture::video(dir + "/clip.mp4", 1, true);
        if (clip.isEmpty())
            HALVANE_CANT_RUN("ffmpeg can't make a clip here");
        const QString tail = QStringLiteral(" · ") + Fmt::bytes(QFileInfo(clip).size());
        // The length comes from the argument and not from the file: a clip of 1 s is shown as 2:05
        // for 125.4, the fraction dropped. 0 stands for not known yet and leaves the length out.
        QCOMPARE(FileActionText::describe({clip}, 125.4), "1 video · 2:05" + tail);
        QCOMPARE(FileActionText::describe({clip}, 0), "1 video" + tail);
        const QString song = ActionsFixture::tone(dir + "/song.m4a", 1);
        QVERIFY(!song.isEmpty());
        // The one duration passed in is shown for both kinds. Only the start is compared, as the
        // total size follows.
        QVERIFY(FileActionText::describe({song, clip}, 3).startsWith("1 audio file · 0:03 + 1 video · 0:03 · "));
    }

    // Words are what stands between runs of white space, so double blanks, line breaks and blanks
    // at either end must not add empty words.
    void wordCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("words");
        QTest::newRow("blanks and a line break") << "a  b\nc" << 3;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("only blanks") << " \t\n"
                                     << 0;
        QTest::newRow("blank ends") << "  one two  " << 2;
    }
    void wordCount()
    {
        QFETCH(QString, text);
        QFETCH(int, words);
        QCOMPARE(FileActionText::wordCount(text), words);
    }

    // Whether the button's text is dark is decided from the tint alone: light tints such as
    // yellow, mint and white get dark text, green and teal don't.
    void runButtonTextByTint_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("dark");
        QTest::newRow("copy text, yellow") << int(A::Ocr) << true;
        QTest::newRow("rotate, mint") << int(A::Rotate) << true;
        QTest::newRow("shelf, white") << int(A::Shelf) << true;
        QTest::newRow("compress, green") << int(A::Compress) << false;
        QTest::newRow("convert, teal") << int(A::Convert) << false;
    }
    void runButtonTextByTint()
    {
        QFETCH(int, action);
        QFETCH(bool, dark);
        QCOMPARE(FileActionText::darkText(FileAction::tint(A(action))), dark);
    }

    void qualityText_data()
    {
        QTest::addColumn<double>("quality");
        QTest::addColumn<QString>("text");
        QTest::newRow("lowest") << 0.4 << "40%";
        // In binary floating point 0.57 × 100 comes out just below 57, and cutting off the
        // fraction leaves 56.
        QTest::newRow("cut, not rounded") << 0.57 << "56%";
        QTest::newRow("highest") << 1.0 << "100%";
    }
    void qualityText()
    {
        QFETCH(double, quality);
        QFETCH(QString, text);
        QCOMPARE(FileActionText::qualityText(quality), text);
    }

    // One file is named while it is worked on, several are counted. Once finished, a note takes
    // the place of the count if there is one.
    void progressTexts()
    {
        QCOMPARE(FileActionText::working({"/x/a.png"}), QStringLiteral("Working on a.png…"));
        QCOMPARE(FileActionText::working({"/x/a.png", "/x/b.png", "/x/c.png"}), QStringLiteral("Working on 3 files…"));
        QCOMPARE(FileActionText::ready(1, {}), QStringLiteral("1 file ready"));
        QCOMPARE(FileActionText::ready(2, {}), QStringLiteral("2 files ready"));
        QCOMPARE(FileActionText::ready(2, "1 MB → 2 KB"), QStringLiteral("1 MB → 2 KB"));
    }

    // The hint writes the home folder as "~" only for the home itself, never for a folder whose
    // name merely starts with the home's path.
    void outputHintShortensOnlyTheHome()
    {
        const QString downloads = Paths::home() + "/Downloads";
        QDir().mkpath(downloads);
        QCOMPARE(FileActionText::outputHint({downloads + "/a.png"}), QStringLiteral("Saves to ~/Downloads · originals untouched"));
        // Appending to the home's path without a slash gives a neighbouring folder, as /home/al
        // would become /home/alice. A plain prefix test would wrongly shorten it.
        const QString sibling = Paths::home() + "ice/Downloads";
        QDir().mkpath(sibling);
        QCOMPARE(FileActionText::outputHint({sibling + "/a.png"}), "Saves to " + sibling + " · originals untouched");
        QCOMPARE(FileActionText::outputHint({}), QString());
    }

    // There is at least one column, even with no tiles. Four tiles still fit one row; from five on
    // they are split over two rows with the longer one first, so 7 gives 4 + 3.
    void gridColumns_data()
    {
        QTest::addColumn<int>("tiles");
        QTest::addColumn<int>("columns");
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("one across") << 1 << 1;
        QTest::newRow("four in a row") << 4 << 4;
        QTest::newRow("five: 3 + 2") << 5 << 3;
        QTest::newRow("six: 3 + 3") << 6 << 3;
        QTest::newRow("seven: 4 + 3") << 7 << 4;
    }
    void gridColumns()
    {
        QFETCH(int, tiles);
        QFETCH(int, columns);
        QCOMPARE(FileActionText::columns(tiles), columns);
    }

    void optionTable()
    {
        QStringList labels;
        for (const auto& c : FileActionOptions::choices("rotation"))
            labels << c.label;
        QCOMPARE(labels, (QStringList{"90° right", "180°", "90° left"}));
        // A left turn is stored as -90, not as 270.
        QCOMPARE(FileActionOptions::choices("rotation").last().value, QVariant(-90));
        QCOMPARE(FileActionOptions::choices("resizePercent").size(), 3);
        QCOMPARE(FileActionOptions::choices("resizeWidth").size(), 4);
        // A PDF name is typed freely, so it has no choices and the list is empty, as is the
        // description of a value that isn't in the table, like level 7 below.
        QVERIFY(FileActionOptions::choices("pdfName").isEmpty());
        QCOMPARE(FileActionOptions::description("videoLevel", "Balanced"), QStringLiteral("720p H.264: plays anywhere"));
        QCOMPARE(FileActionOptions::description("compressLevel", 2), QStringLiteral("Up to 2000 px, smaller files"));
        QCOMPARE(FileActionOptions::description("audioFormat", "WAV"), QStringLiteral("Uncompressed 16-bit: for editing apps"));
        QCOMPARE(FileActionOptions::description("compressLevel", 7), QString());
    }

    // Goes through all the actions and compares the whole set, so an action that gains a note
    // fails this as much as one that loses it.
    void notesOnlyForActionsWithoutControls()
    {
        QSet<A> noted;
        for (const A a : FileAction::all())
            if (!FileActionOptions::note(a).isEmpty())
                noted << a;
        QCOMPARE(noted, (QSet<A>{A::CompressPDF, A::ToImages, A::ToMP4, A::ExtractAudio, A::Mute}));
    }
};

HALVANE_TEST_GUI_MAIN(TestFileActionText)
#include "tst_fileactiontext.moc"
