/*
 * Checks which actions are offered for a selection of files, and how an action maps to its raw
 * value, title, symbol and tint. Qt Test calls offering once for each row that offering_data adds,
 * while catalogue runs once without rows. The paths in the rows are not created here, so the kind
 * of a file has to come from its name.
 */
#include "Actions/FileAction.h"
#include "TestHome.h"

using FileAction::Action;
using A = FileAction::Action;

class TestFileActionCatalogue : public QObject {
    Q_OBJECT

private slots:
    void offering_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<Action>>("expected");
        // Shared by the .png row and the upper-case .HEIC row, so the case of an extension must
        // not matter. Whole lists are compared, so the order of the actions counts too.
        const QList<Action> oneImage{A::Edit, A::Convert, A::Resize, A::Compress, A::Ocr, A::RemoveBackground, A::MakePDF, A::Shelf};
        QTest::newRow("nothing") << QStringList{} << QList<Action>{};
        QTest::newRow("one image") << QStringList{"/a/p.png"} << oneImage;
        QTest::newRow("one heic") << QStringList{"/a/p.HEIC"} << oneImage;
        // A second image takes away Edit and RemoveBackground, leaving six of the eight actions.
        QTest::newRow("several images") << QStringList{"/a/p.png", "/a/q.jpg"}
                                        << QList<Action>{A::Convert, A::Resize, A::Compress, A::Ocr, A::MakePDF, A::Shelf};
        QTest::newRow("one pdf") << QStringList{"/a/r.pdf"}
                                 << QList<Action>{A::CompressPDF, A::Extract, A::Rotate, A::ToImages, A::PdfText, A::Shelf};
        QTest::newRow("several pdfs") << QStringList{"/a/r.pdf", "/a/s.PDF"}
                                      << QList<Action>{A::Merge, A::CompressPDF, A::PdfText, A::Shelf};
        // The one mix of kinds in this table that still gets an offer; the others get an empty
        // list, without even Shelf.
        QTest::newRow("pdf and image") << QStringList{"/a/r.pdf", "/a/p.png"} << QList<Action>{A::Merge, A::Shelf};
        QTest::newRow("pdf and text") << QStringList{"/a/r.pdf", "/a/t.txt"} << QList<Action>{};
        QTest::newRow("image and zip") << QStringList{"/a/p.png", "/a/z.zip"} << QList<Action>{};
        QTest::newRow("one video") << QStringList{"/a/v.mov"}
                                   << QList<Action>{A::CompressVideo, A::ToMP4, A::Gif, A::Trim, A::ExtractAudio, A::Mute, A::Frame, A::Shelf};
        QTest::newRow("two videos") << QStringList{"/a/v.mov", "/a/w.mp4"}
                                    << QList<Action>{A::CompressVideo, A::ToMP4, A::ExtractAudio, A::Mute, A::Shelf};
        QTest::newRow("video and image") << QStringList{"/a/v.mov", "/a/p.jpg"} << QList<Action>{};
        QTest::newRow("one mp3") << QStringList{"/a/s.mp3"} << QList<Action>{A::ConvertAudio, A::TrimAudio, A::Shelf};
        QTest::newRow("mp3 and wav") << QStringList{"/a/s.mp3", "/a/t.wav"} << QList<Action>{A::ConvertAudio, A::Shelf};
        QTest::newRow("mp3 and mov") << QStringList{"/a/s.mp3", "/a/v.mov"} << QList<Action>{};
        QTest::newRow("m4a is audio") << QStringList{"/a/s.m4a"} << QList<Action>{A::ConvertAudio, A::TrimAudio, A::Shelf};
        // One file of no known kind empties the whole offer, though p.png alone would get eight
        // actions.
        QTest::newRow("no extension") << QStringList{"/a/p.png", "/a/README"} << QList<Action>{};
        QTest::newRow("unknown extension") << QStringList{"/a/p.png", "/a/x.qqqzz"} << QList<Action>{};
    }

    void offering()
    {
        QFETCH(QStringList, files);
        QFETCH(QList<Action>, expected);
        QCOMPARE(FileAction::offered(files), expected);
    }

    void catalogue()
    {
        // The rows above name 23 different actions between them; adding an action means raising
        // this number.
        QCOMPARE(FileAction::all().size(), 23);
        // Two actions sharing a raw value would fail here, because fromRaw could give back only
        // one of them.
        for (Action a : FileAction::all())
            QCOMPARE(FileAction::fromRaw(FileAction::raw(a)), a);
        QCOMPARE(FileAction::raw(A::RemoveBackground), QStringLiteral("removeBackground"));
        QCOMPARE(FileAction::fromRaw("Convert"), std::nullopt);
        QCOMPARE(FileAction::title(A::Ocr), FileAction::title(A::PdfText));
        QCOMPARE(FileAction::symbol(A::Ocr), QStringLiteral("text.viewfinder"));
        QCOMPARE(FileAction::tint(A::Shelf), QStringLiteral("white"));
    }
};

HALVANE_TEST_MAIN(TestFileActionCatalogue)
#include "tst_fileactioncatalogue.moc"
