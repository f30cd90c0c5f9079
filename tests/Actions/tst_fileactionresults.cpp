/*
 * Drives the file action store through real jobs and checks what leaves it: options, summary,
 * clipboard, shelved files, the reveal request and text kept for later. A job is set up with start
 * and, except for PdfText, set going with run; it finishes in the background, so the tests wait on
 * the phase before reading results. Tests that need finished files get them from convertTwo, in a
 * folder of their own. Signal spies count what the store announces, so a superfluous signal fails
 * as surely as a missing one.
 */
#include "Settle.h"
#include "Actions/FileActions.h"
#include "ActionsFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>

using A = FileAction::Action;
using Phase = FileActions::Phase;

namespace {

// Stands in for the desktop's file manager and keeps one entry per call, so a test sees both how
// often it was asked and with which paths. The callback is left uncalled.
class FakeFileManager final : public FileActions::Revealer {
public:
    QList<QStringList> shown;
    void reveal(const QStringList& paths, const std::function<void()>&) override { shown << paths; }
};

} // namespace

class TestFileActionResults : public QObject {
    Q_OBJECT

    QString dir;

    // A finished convert of two small pictures: two result files.
    static void convertTwo(FileActions& store, const QString& folder)
    {
        store.start(A::Convert, {ActionsFixture::image(folder + "/a.png", 40, 30), ActionsFixture::image(folder + "/b.png", 40, 30)});
        store.run();
        // Failed ends the wait as well, so a broken run is reported by the next line at once and
        // not after the full minute.
        QTRY_VERIFY_WITH_TIMEOUT(store.phase() == Phase::Done || store.phase() == Phase::Failed, 60000);
        QCOMPARE(store.phase(), Phase::Done);
        QCOMPARE(store.results().size(), 2);
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this slot before the tests, so the temporary folder has moved before the
        // first store exists.
        ActionsFixture::moveTemporaryFolder();
        dir = ActionsFixture::work(QStringLiteral("results"));
    }

    // Properties written the way QML writes them land in the options the run reads.
    void optionPropertiesWriteTheOptions()
    {
        FileActions store;
        QSignalSpy changed(&store, &FileActions::optionsChanged);
        // A true result shows only that the property exists and took the value's type. The write
        // of "BMP" further down returns true as well and changes nothing.
        QVERIFY(store.setProperty("rotation", -90));
        QCOMPARE(store.options().rotation, -90);
        QVERIFY(store.setProperty("format", "TIFF"));
        QCOMPARE(store.options().format, FileOps::ImageFormat::Tiff);
        QVERIFY(store.setProperty("videoLevel", "Smallest"));
        QCOMPARE(store.options().videoLevel, VideoOps::Compression::Smallest);
        QVERIFY(store.setProperty("audioFormat", "AIFF"));
        QCOMPARE(store.options().audioFormat, AudioOps::Format::AIFF);
        QVERIFY(store.setProperty("pageSpec", "1-3"));
        QCOMPARE(store.snapshot().pageSpec, QStringLiteral("1-3"));
        QCOMPARE(changed.size(), 5);
        // A value outside the lists stays as it is; an unknown raw value changes nothing.
        QVERIFY(store.setProperty("gifFPS", 12));
        QCOMPARE(store.property("gifFPS").toDouble(), 12.0);
        QVERIFY(store.setProperty("format", "BMP"));
        QCOMPARE(store.property("format").toString(), QStringLiteral("TIFF"));
        // Five writes above and gifFPS make six; the refused "BMP" adds none.
        QCOMPARE(changed.size(), 6);
        // Writing the same value again announces nothing.
        QVERIFY(store.setProperty("rotation", -90));
        QCOMPARE(changed.size(), 6);
    }

    // The header's summary is made in the background and follows the job and the duration.
    void summaryArrivesForEachJob()
    {
        const QString twelve = ActionsFixture::pdf(dir + "/twelve.pdf", 12);
        FileActions store;
        store.start(A::Rotate, {twelve});
        QTRY_VERIFY(store.summary().startsWith(QStringLiteral("12 pages · ")));
        const QString picture = ActionsFixture::image(dir + "/p.png", 40, 30);
        // Started without closing the first job: the summary has to move on from the twelve pages
        // to the new file.
        store.start(A::Convert, {picture});
        QTRY_VERIFY(store.summary().startsWith(QStringLiteral("1 image · ")));
        store.close();
        QTRY_COMPARE(store.summary(), QString());
    }

    void copyFilesPutsBothForms()
    {
        FileActions store;
        const QString folder = ActionsFixture::fresh("copy");
        convertTwo(store, folder);
        store.copyFiles();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        const QList<QUrl> expected{QUrl::fromLocalFile(store.results()[0]), QUrl::fromLocalFile(store.results()[1])};
        QCOMPARE(data->urls(), expected);
        // File managers read this format to tell a copy from a cut: the word "copy", then one
        // encoded URL per line, with no line break at the end.
        QCOMPARE(data->data("x-special/gnome-copied-files"),
                 "copy\n" + expected[0].toEncoded() + "\n" + expected[1].toEncoded());
        // No results: the clipboard is only cleared.
        store.close();
        // Started but not run, so there are no results, and the two URLs copied above must not
        // survive the next copy.
        store.start(A::Convert, {folder + "/a.png"});
        store.copyFiles();
        const QMimeData* after = QGuiApplication::clipboard()->mimeData();
        QVERIFY(!after || after->urls().isEmpty());
    }

    void shelveEndsTheJobAndHandsTheFilesOver()
    {
        FileActions store;
        convertTwo(store, ActionsFixture::fresh("shelve"));
        // Taken before shelve() ends the job, to compare with the list that the signal carries.
        const QStringList results = store.results();
        QSignalSpy shelved(&store, &FileActions::shelveRequested);
        store.shelve();
        QVERIFY(!store.hasJob());
        QCOMPARE(store.phase(), Phase::Options);
        QCOMPARE(shelved.size(), 1);
        QCOMPARE(shelved.front().front().toStringList(), results);
    }

    void revealShowsTheResults()
    {
        // Declared before the store that points to it, so it is destroyed after the store.
        FakeFileManager files;
        FileActions store(nullptr, &files);
        store.reveal();
        QVERIFY(files.shown.isEmpty());
        convertTwo(store, ActionsFixture::fresh("reveal"));
        store.reveal();
        // One call with both paths, not one call per file.
        QCOMPARE(files.shown, QList<QStringList>{store.results()});
    }

    // The desktop's own way, on a session bus where no file manager answers: the folder goes to
    // xdg-open, and where that is missing or finds no handler the results row says so.
    void revealWithoutAFileManager_data()
    {
        QTest::addColumn<QString>("opener"); // the xdg-open script on PATH; none when empty
        QTest::addColumn<QString>("note");
        QTest::newRow("no xdg-open") << ""
                                     << "No file manager is installed to show these 2 files.";
        // A script that exits with an error must lead to the same note as having no script at all.
        QTest::newRow("no handler") << "exit 3"
                                    << "No file manager is installed to show these 2 files.";
        // The script writes its first argument to a file beside itself, xdg-open.folder. printf
        // adds no line break, so the content can be compared exactly with the folder's path.
        QTest::newRow("folder opened") << R"(printf %s "$1" > "$0.folder")"
                                       << "";
    }
    void revealWithoutAFileManager()
    {
        QFETCH(QString, opener);
        QFETCH(QString, note);
        const QString folder = ActionsFixture::fresh(QStringLiteral("reveal-") + QTest::currentDataTag());
        const QString bin = folder + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(bin));
        if (!opener.isEmpty()) {
            QFile script(bin + QStringLiteral("/xdg-open"));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n" + opener.toUtf8() + "\n");
            script.close();
            // A newly written file isn't executable, and without this bit the row would behave
            // like the one with no xdg-open.
            QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        }
        FileActions store;
        // Done before PATH is replaced, so the conversion still runs with the normal one.
        convertTwo(store, folder);
        const QByteArray path = qgetenv("PATH");
        // The row's own bin folder becomes the whole PATH, which hides an xdg-open installed on
        // the machine.
        qputenv("PATH", bin.toUtf8());
        const QString before = store.note(); // the run's own note
        // Created after the conversion, so the signals of the run itself aren't counted.
        QSignalSpy outputs(&store, &FileActions::outputsChanged);
        store.reveal();
        if (note.isEmpty()) {
            QFile called(bin + QStringLiteral("/xdg-open.folder"));
            // The shell creates the file before printf fills it, so existence alone could be seen
            // too early.
            QTRY_VERIFY_WITH_TIMEOUT(called.exists() && called.size() > 0, 10000);
            QVERIFY(called.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(called.readAll()), QFileInfo(store.results().front()).absolutePath());
            Settle::nothingFollows(200); // what must not come: a note for a reveal that worked
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(store.note(), note, 10000);
        }
        // Put back before the last comparisons, so a failure in them doesn't leave later tests
        // with the reduced PATH.
        qputenv("PATH", path);
        QCOMPARE(store.note(), note.isEmpty() ? before : note);
        // The signal announces the new note: one for either failing row, none when the folder was
        // opened.
        QCOMPARE(outputs.size(), note.isEmpty() ? 0 : 1);
    }

    void addTextToLater()
    {
        FileActions store;
        QSignalSpy later(&store, &FileActions::laterRequested);
        store.addTextToLater(); // no job
        QCOMPARE(later.size(), 0);

        const QString withText = ActionsFixture::pdf(dir + "/words.pdf", 1, true);
        store.start(A::PdfText, {withText}); // runs at once
        QTRY_VERIFY_WITH_TIMEOUT(store.phase() == Phase::Done || store.phase() == Phase::Failed, 60000);
        QCOMPARE(store.phase(), Phase::Done);
        store.addTextToLater();
        QCOMPARE(later.size(), 1);
        QCOMPARE(later.front().at(0).toString(), store.text());
        QCOMPARE(later.front().at(1).toString(), QStringLiteral("text from words.pdf"));

        // An empty text is not kept.
        const QString blank = ActionsFixture::pdf(dir + "/blank.pdf", 1, false);
        store.start(A::PdfText, {blank});
        QTRY_VERIFY_WITH_TIMEOUT(store.phase() == Phase::Done || store.phase() == Phase::Failed, 60000);
        // This page holds a picture and no text. The job may end in either phase; what counts is
        // that the number of signals stays at one.
        store.addTextToLater();
        QCOMPARE(later.size(), 1);

        // Text whose job has gone: the source says "file".
        store.start(A::PdfText, {withText});
        QTRY_VERIFY_WITH_TIMEOUT(store.phase() == Phase::Done, 60000);
        // Removing the job's only file leaves the text in the store, so it can still be kept, but
        // there is no file name left to give as its source.
        store.remove(withText);
        store.addTextToLater();
        QCOMPARE(later.size(), 2);
        QCOMPARE(later.back().at(1).toString(), QStringLiteral("text from file"));
    }
};

// The clipboard and the fixture's text drawing need a GUI application.
HALVANE_TEST_GUI_MAIN(TestFileActionResults)
#include "tst_fileactionresults.moc"
