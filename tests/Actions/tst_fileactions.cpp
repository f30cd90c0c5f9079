/*
 * Drives a FileActions store the way its user would: start() sets up a job, setOptions() or
 * setProperty() adjusts it, run() works in the background, and the phase is polled until it
 * settles. What was made is then read back from disk and compared with the options that were set,
 * and failures are compared by their wording. Tests that only set a job up use paths under /x,
 * which need not exist; those that run one make real pictures, PDFs and clips first. The last
 * table checks the text of the closing note without running anything.
 */
#include "Actions/FileActionOptions.h"
#include "Actions/FileActions.h"
#include "Actions/VideoOps.h"
#include "ActionsFixture.h"
#include "MediaProbe.h"
#include "Settle.h"
#include "../App/walker/MadeFiles.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using A = FileAction::Action;
using Phase = FileActions::Phase;
using MadeFiles::lumaTableSum;

namespace {

// What this process writes on standard error meanwhile: the app's log, and whatever a library
// writes there of its own.
class StandardErrorCapture {
public:
    // Points descriptor 2 itself at the file, so that text written by C libraries is caught along
    // with Qt's. The flush comes first: what stderr still buffers belongs to the old destination.
    StandardErrorCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { take(); }

    // Puts standard error back and gives what was written meanwhile. It works once: m_saved is -1
    // afterwards, so a second call, such as the destructor's, returns an empty string and leaves
    // the descriptors alone.
    QString take()
    {
        if (m_saved < 0)
            return {};
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
        // Writing through descriptor 2 left the shared file offset at the end, so reading has to
        // start over from the beginning.
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    QTemporaryFile m_file;
    // A duplicate of the real standard error, owned here until take() closes it; -1 when there is
    // nothing to restore.
    int m_saved = -1;
};

} // namespace

// Each test that needs a store makes its own, so jobs and options can't leak from one test to
// another. What they share is the folder in dir, where some clips and pictures are left for later
// rows.
class TestFileActions : public QObject {
    Q_OBJECT

    QString dir;

    // Starts the job and spins the event loop until it ends either way, for a minute at most. A
    // timeout leaves only this helper, not the test that called it, so callers still check the
    // phase, the failure or the results. As the phase is read right after run(), running a
    // finished job again relies on run() leaving Done before it returns.
    static void runToEnd(FileActions& store)
    {
        store.run();
        QTRY_VERIFY_WITH_TIMEOUT(store.phase() == Phase::Done || store.phase() == Phase::Failed, 60000);
    }

    static QStringList names(const QStringList& paths)
    {
        QStringList out;
        for (const QString& p : paths)
            out << QFileInfo(p).fileName();
        return out;
    }

private slots:
    // Qt Test calls this once, ahead of the other slots, so dir is set before any of them builds a
    // path from it.
    void initTestCase()
    {
        ActionsFixture::moveTemporaryFolder();
        dir = ActionsFixture::work(QStringLiteral("store"));
    }

    // What start() chooses by itself depends on the action and the files, so one store goes
    // through several jobs in a row, each replacing the last.
    void startSetsUpTheJob()
    {
        FileActions store;
        // Merge sorts by number: 1, 2, 10, where comparing plain text would put 10 before 2.
        // MakePDF below keeps the order it was given.
        store.start(A::Merge, {"/x/10.pdf", "/x/2.pdf", "/x/1.pdf"});
        QCOMPARE(store.jobFiles(), (QStringList{"/x/1.pdf", "/x/2.pdf", "/x/10.pdf"}));
        QCOMPARE(store.options().pdfName, QStringLiteral("Combined"));
        QCOMPARE(store.phase(), Phase::Options);
        store.start(A::MakePDF, {"/x/Scan.jpeg"});
        QCOMPARE(store.options().pdfName, QStringLiteral("Scan"));
        store.start(A::MakePDF, {"/x/b.png", "/x/a.png"});
        QCOMPARE(store.jobFiles(), (QStringList{"/x/b.png", "/x/a.png"}));
        // The suggested format depends on the source: a JPEG is offered PNG, a HEIC picture is
        // offered JPEG.
        store.start(A::Convert, {"/x/a.jpg"});
        QCOMPARE(store.options().format, FileOps::ImageFormat::Png);
        store.start(A::Convert, {"/x/a.heic"});
        QCOMPARE(store.options().format, FileOps::ImageFormat::Jpeg);
        const auto before = store.job();
        // Starting with no files must leave the current job as it was, not clear it.
        store.start(A::Convert, {});
        QCOMPARE(store.job(), before);
    }

    // The counterpart of startSetsUpTheJob: the PDF name and format are chosen anew for a job, but
    // quality, width and rotation are the user's and must outlast two changes of action.
    void optionsSurviveJobs()
    {
        FileActions store;
        FileActions::Options o = store.options();
        o.quality = 0.4;
        o.resizeWidth = 640;
        o.rotation = 180;
        store.setOptions(o);
        store.start(A::Rotate, {"/x/a.pdf"});
        store.start(A::Resize, {"/x/a.png"});
        QCOMPARE(store.options().quality, 0.4);
        QCOMPARE(store.options().resizeWidth, 640);
        QCOMPARE(store.options().rotation, 180);
    }

    // These two actions only send a signal for someone else to act on. Both spies exist before the
    // first start(), since a spy records only what is sent after it connects.
    void shelfAndEditMakeNoJob()
    {
        FileActions store;
        QSignalSpy shelved(&store, &FileActions::shelveRequested);
        QSignalSpy edited(&store, &FileActions::editRequested);
        store.start(A::Shelf, {"/x/a.pdf"});
        // Edit takes one picture: the PDF is passed over and b.png, the first picture, is sent.
        // The next call has only a PDF and sends nothing, which is why the count stays at 1.
        store.start(A::Edit, {"/x/a.pdf", "/x/b.png", "/x/c.jpg"});
        store.start(A::Edit, {"/x/a.pdf"});
        QVERIFY(!store.hasJob());
        QCOMPARE(shelved.size(), 1);
        QCOMPARE(edited.size(), 1);
        QCOMPARE(edited.front().front().toString(), QStringLiteral("/x/b.png"));
    }

    void moveAndRemove()
    {
        FileActions store;
        // The same file may be in a job twice, and both entries keep their places.
        store.start(A::MakePDF, {"/x/a.png", "/x/b.png", "/x/a.png", "/x/c.png"});
        // move() takes an index and a step. The first entry can't go up nor the last one down, so
        // these two calls change nothing.
        store.move(0, -1);
        store.move(3, 1);
        QCOMPARE(store.jobFiles(), (QStringList{"/x/a.png", "/x/b.png", "/x/a.png", "/x/c.png"}));
        // Swaps entry 1 with the one before it: a, b, a, c becomes b, a, a, c.
        store.move(1, -1);
        QCOMPARE(store.jobFiles(), (QStringList{"/x/b.png", "/x/a.png", "/x/a.png", "/x/c.png"}));
        store.remove("/x/z.png");
        QCOMPARE(store.jobFiles().size(), 4);
        // Removal goes by path, not by position, so both entries of a.png leave at once. Taking
        // out the last remaining file ends the job.
        store.remove("/x/a.png");
        QCOMPARE(store.jobFiles(), (QStringList{"/x/b.png", "/x/c.png"}));
        store.remove("/x/b.png");
        store.remove("/x/c.png");
        QVERIFY(!store.hasJob());
    }

    // The clip's length arrives some time after start(), so it is waited for. It also sets the end
    // of the range: Gif stops at 5 s of the 12, while Trim begins with the whole clip.
    void durationProbe()
    {
        const QString clip = ActionsFixture::video(dir + "/twelve.mp4", 12, false, "64x48");
        FileActions store;
        store.start(A::Gif, {clip});
        QTRY_VERIFY(store.videoDuration() > 11.9);
        QCOMPARE(store.options().rangeEnd, 5.0);
        store.start(A::Trim, {clip});
        QTRY_VERIFY(store.options().rangeEnd > 11.9);
        // A probe that returns after another job started is dropped.
        store.start(A::Trim, {clip});
        // Follows the Trim at once, with no event loop in between, so the probe can't have
        // delivered its answer yet.
        store.start(A::Rotate, {"/x/a.pdf"});
        Settle::nothingFollows(500); // what must not come: the dropped probe's duration
        QCOMPARE(store.options().videoDuration, 0.0);
    }

    void convertAndResizeRun()
    {
        const QString folder = ActionsFixture::fresh("run");
        const QString photo = ActionsFixture::image(folder + "/photo.jpg", 3000, 2000);
        FileActions store;
        QSignalSpy notices(&store, &FileActions::notice);
        store.start(A::Convert, {photo});
        // The options are read after start(), because start() picks the format: for this JPEG it
        // would be PNG. Setting it back to JPEG makes the result share the source's format, so it
        // needs a name of its own, “photo (converted).jpg”.
        FileActions::Options o = store.options();
        o.format = FileOps::ImageFormat::Jpeg;
        store.setOptions(o);
        runToEnd(store);
        QCOMPARE(names(store.results()), QStringList{"photo (converted).jpg"});
        QVERIFY(store.note().contains(QString::fromUtf8(" → ")));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.front().at(1).toString(), QStringLiteral("Convert"));

        store.start(A::Resize, {photo});
        o = store.options();
        // Mode 0 sizes by percentage, mode 1 by width. Half of 3000 × 2000 is 1500 × 1000, which
        // the file name shows.
        o.resizeMode = 0;
        o.resizePercent = 50;
        store.setOptions(o);
        QSignalSpy progress(&store, &FileActions::progressChanged);
        runToEnd(store);
        QCOMPARE(names(store.results()), QStringList{QString::fromUtf8("photo (1500×1000).jpg")});
        QCOMPARE(store.progress(), 1.0);
    }

    // Each level of Compress on a picture larger than every level's limit and detailed enough
    // for the JPEG quality to show, so that no two levels can give the same file: its own size
    // limit and quality (read from the luminance table, against a JPEG written at that quality),
    // and a smaller file than the level before it.
    void compressLevelsEachChangeThePicture()
    {
        const QString folder = ActionsFixture::fresh("compress-levels");
        // A photograph's kind of detail: smooth shades under fine grain, nowhere lined up with
        // JPEG's blocks (flat 8 px squares would shrink better at full size than scaled).
        QImage photo(3600, 2400, QImage::Format_RGB32);
        // A fixed seed gives the same grain on every run, so the sizes compared below don't vary
        // by chance.
        QRandomGenerator grain(7);
        for (int y = 0; y < photo.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                // From -20 to 19, added to all three channels alike. At the edges the sum leaves
                // the range of a byte, as in 3599 / 15 + 19 = 258, hence the clamping.
                const int g = int(grain.bounded(40)) - 20;
                line[x] = qRgb(std::clamp(x / 15 + g, 0, 255), std::clamp(y / 10 + g, 0, 255), std::clamp((x + y) / 24 + g, 0, 255));
            }
        }
        const QString source = folder + "/big.png";
        QVERIFY(photo.save(source));
        // What each level should give. Level 0 keeps the full size; level 2 limits the longer side
        // to 2000, and 2400 × 2000 / 3600 gives the height of 1333.
        const struct {
            int level;
            QSize size;
            int quality;
        } levels[] = {{0, {3600, 2400}, 85}, {1, {3000, 2000}, 70}, {2, {2000, 1333}, 50}};
        // Starts as the size of the PNG, so even level 0 has to save something; after that each
        // level is held against the one before.
        qint64 before = QFileInfo(source).size();
        QSet<int> tables;
        for (const auto& [level, size, quality] : levels) {
            // The quantization table follows from the quality and not from the picture, so a small
            // grey square is enough for reference.
            QImage sample(64, 64, QImage::Format_RGB32);
            sample.fill(Qt::gray);
            const QString reference = folder + QStringLiteral("/q%1.jpg").arg(quality);
            QVERIFY(sample.save(reference, "JPG", quality));
            FileActions store;
            // setProperty() returns true only for a declared property, so a renamed one fails here
            // instead of quietly becoming a dynamic property. It is set before start(), which
            // keeps it.
            QVERIFY(store.setProperty("compressLevel", level));
            store.start(A::Compress, {source});
            runToEnd(store);
            QVERIFY2(store.phase() == Phase::Done, qPrintable(store.failure()));
            const QString made = store.results().value(0);
            QCOMPARE(QImageReader(made).size(), size);
            const int table = lumaTableSum(made);
            QCOMPARE(table, lumaTableSum(reference));
            tables << table;
            const qint64 bytes = QFileInfo(made).size();
            QVERIFY2(bytes < before, qPrintable(QStringLiteral("level %1: %2 bytes, the one before %3").arg(level).arg(bytes).arg(before)));
            before = bytes;
            // Taken away so that the next level doesn't find this result in the folder.
            QFile::remove(made);
        }
        // A set drops equal values, so two levels sharing a table would leave fewer than three.
        QCOMPARE(tables.size(), 3);
    }

    // Each level of Resize and of Make GIF, as its segment sets it, on an input every level
    // changes: a picture wider than every width and a clip wider than every GIF width and faster
    // than every frame rate. What is made is read against the number the segment shows, so that
    // two levels giving one result, or a label on another level's value, show.
    void levelsEachChangeTheResult_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("shown"); // the number on the segment
        // The rows come from the option table itself, so a level added there is tested without a
        // change here. The number is the label's leading digits: “50%” gives 50.
        for (const char* property : {"resizePercent", "resizeWidth", "gifWidth", "gifFPS"})
            for (const FileActionOptions::Choice& c : FileActionOptions::choices(QString::fromLatin1(property)))
                QTest::addRow("%s %s", property, qPrintable(c.label))
                    << QString::fromLatin1(property) << c.value << c.label.section(QRegularExpression("[^0-9]"), 0, 0).toInt();
    }
    void levelsEachChangeTheResult()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(int, shown);
        const bool gif = property.startsWith(QLatin1String("gif"));
        const QString source = gif ? dir + "/wide.mp4" : dir + "/wide.png";
        // Made by the first row that needs it and reused by the rest; rows may run alone or in any
        // order.
        if (!QFileInfo::exists(source))
            QVERIFY(gif ? !ActionsFixture::video(source, 2, false, "960x540").isEmpty()
                        : !ActionsFixture::image(source, 3000, 2000).isEmpty());
        FileActions store;
        store.start(gif ? A::Gif : A::Resize, {source});
        // A GIF's range is filled in from the probed duration, so the run has to wait for that.
        // Resize needs the mode that makes it read the property under test.
        if (gif)
            QTRY_VERIFY(store.videoDuration() > 1.9);
        else
            QVERIFY(store.setProperty("resizeMode", property == QLatin1String("resizeWidth") ? 1 : 0));
        QVERIFY(store.setProperty(qPrintable(property), value));
        runToEnd(store);
        QVERIFY2(store.phase() == Phase::Done, qPrintable(store.failure()));
        const QString made = store.results().value(0);
        // The frames matter only to the rows for the frame rate, so only those ask for them.
        const auto facts = gif ? MediaProbe::read(made, property == QLatin1String("gifFPS")) : MediaProbe::Facts();
        const QSize size = gif ? QSize(facts.width, facts.height) : QImageReader(made).size();
        QFile::remove(made);
        // The clip lasts 2 s, so 10 frames a second must give 20 frames. These rows don't look at
        // the size.
        if (property == QLatin1String("gifFPS")) {
            QCOMPARE(facts.frames, 2 * shown);
            return;
        }
        const int width = property == QLatin1String("resizePercent") ? 3000 * shown / 100 : shown;
        QCOMPARE(size.width(), width);
        const double aspect = gif ? 540.0 / 960 : 2000.0 / 3000;
        // One pixel is allowed for rounding: at a width of 640 the exact height is 426.67, so 426
        // and 427 both pass.
        QVERIFY2(qAbs(size.height() - width * aspect) <= 1, qPrintable(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height())));
    }

    void compressSkipsAndFails()
    {
        const QString folder = ActionsFixture::fresh("compress");
        const QString a = ActionsFixture::image(folder + "/a.png", 900, 600);
        const QString b = ActionsFixture::image(folder + "/b.png", 900, 600);
        const QString small = ActionsFixture::image(folder + "/small.jpg", 16, 16, false, 10);
        FileActions store;
        FileActions::Options o = store.options();
        o.compressLevel = 0;
        store.setOptions(o);
        // The file that can't shrink stands between two that can, to show that the run goes on
        // after skipping it.
        store.start(A::Compress, {a, small, b});
        runToEnd(store);
        QCOMPARE(store.phase(), Phase::Done);
        QCOMPARE(store.results().size(), 2);
        QVERIFY2(store.note().endsWith("1 skipped: small.jpg is already as small as this gets."), qPrintable(store.note()));
        QVERIFY(store.note().contains("% smaller"));

        // With nothing else in the job, the same sentence that was a remark in the note becomes
        // the failure, and the note stays empty.
        store.start(A::Compress, {small});
        runToEnd(store);
        QCOMPARE(store.phase(), Phase::Failed);
        QCOMPARE(store.failure(), QStringLiteral("small.jpg is already as small as this gets."));
        QVERIFY(store.note().isEmpty());
    }

    // Engine failures that don't know the file still name it.
    void failuresNameTheFile()
    {
        const QString folder = ActionsFixture::fresh("broken");
        QFile broken(folder + "/broken clip.mov");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
        // Closing writes out what QFile still buffers, so the run finds all 4096 bytes.
        broken.close();
        FileActions store;
        store.start(A::ToMP4, {broken.fileName()});
        runToEnd(store);
        QCOMPARE(store.phase(), Phase::Failed);
        // Only the two ends are checked; the reason between them is the engine's own wording.
        QVERIFY2(store.failure().startsWith("Export failed: ") && store.failure().endsWith(" (broken clip.mov)."),
                 qPrintable(store.failure()));
    }

    void textActions()
    {
        // Text recognition is slow on a loaded machine (a minute at load 90 on 8 cores), so the
        // limit is generous: it only bounds a hung run.
        constexpr int ocrLimit = 180000;
        const QString folder = ActionsFixture::fresh("text");
        ActionsFixture::textImage("Quarterly report").save(folder + "/words.png");
        const QString broken = ActionsFixture::junk(folder + "/broken.png");
        FileActions store;
        store.start(A::Ocr, {folder + "/words.png"});
        QCOMPARE(store.phase(), Phase::Running); // no options: it runs at once
        // Waits for the end of Running rather than for Done, so a failure is seen at once and not
        // after the full limit.
        QTRY_VERIFY_WITH_TIMEOUT(store.phase() != Phase::Running, ocrLimit);
        QCOMPARE(store.text().trimmed(), QStringLiteral("Quarterly report"));
        QVERIFY(store.results().isEmpty());

        // One unreadable picture fails the whole job, and the text found in the good one isn't
        // handed out.
        store.start(A::Ocr, {folder + "/words.png", broken});
        QTRY_VERIFY_WITH_TIMEOUT(store.phase() != Phase::Running, ocrLimit);
        QCOMPARE(store.phase(), Phase::Failed);
        QCOMPARE(store.failure(), QStringLiteral("Can't read broken.png."));
        QVERIFY(store.extractedText() == std::nullopt);

        QImage blank(300, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        blank.save(folder + "/blank.png");
        store.start(A::Ocr, {folder + "/blank.png"});
        QTRY_VERIFY_WITH_TIMEOUT(store.phase() != Phase::Running, ocrLimit);
        QCOMPARE(store.failure(), QStringLiteral("No text found."));

        const QString one = ActionsFixture::pdf(folder + "/one.pdf", 1);
        const QString two = ActionsFixture::pdf(folder + "/two.pdf", 1);
        // The texts are joined in the order of the files with a blank line between them. Both PDFs
        // have the same single page, hence the repeated line.
        store.start(A::PdfText, {one, two});
        QTRY_VERIFY_WITH_TIMEOUT(store.phase() != Phase::Running, ocrLimit);
        QCOMPARE(store.text(), QStringLiteral("Page 1 text\n\nPage 1 text"));
        QVERIFY(store.note().isEmpty());
    }

    void lateResultsOfAnEarlierJobAreDropped()
    {
        const QString folder = ActionsFixture::fresh("late");
        const QString photo = ActionsFixture::image(folder + "/late.png", 2000, 1500);
        FileActions store;
        store.start(A::Convert, {photo});
        store.run();
        store.start(A::Rotate, {"/x/a.pdf"}); // replaces the job while the first one works
        // The order matters: first the worker has to finish, then whatever it queued to this
        // thread has to be handled. Checking any sooner would pass even if late results were let
        // in.
        store.waitForRuns();
        QVERIFY(Settle::drained()); // the finished run's results, queued to this thread, handled
        QCOMPARE(store.phase(), Phase::Options);
        QVERIFY(store.results().isEmpty());
        QCOMPARE(store.progress(), 0.0);
        QVERIFY(QFileInfo::exists(folder + "/late.jpg")); // the earlier job still ran to its end
    }

    void firstFileActionsAndNothingMade()
    {
        const QString folder = ActionsFixture::fresh("first");
        const QString a = ActionsFixture::pdf(folder + "/a.pdf", 2);
        const QString b = ActionsFixture::pdf(folder + "/b.pdf", 2);
        FileActions store;
        // Rotate is given two PDFs and works on the first alone.
        store.start(A::Rotate, {a, b});
        runToEnd(store);
        QCOMPARE(names(store.results()), QStringList{"a (rotated).pdf"});
        store.start(A::Extract, {a});
        FileActions::Options o = store.options();
        // Page 7 of a two-page PDF selects nothing, which must be a failure that tells how many
        // pages there are, not an empty PDF.
        o.pageSpec = "7";
        store.setOptions(o);
        runToEnd(store);
        QCOMPARE(store.failure(), QString::fromUtf8("No pages match “7”. a.pdf has 2."));
    }

    void gif()
    {
        const QString clip = ActionsFixture::video(dir + "/moving.mp4", 2, false, "640x360");
        FileActions store;
        store.start(A::Gif, {clip});
        QTRY_VERIFY(store.videoDuration() > 1.9);
        // Copied after the probe, so that the copy holds the range the clip's length filled in; an
        // earlier copy would write the old range back.
        FileActions::Options o = store.options();
        o.gifWidth = 160;
        o.gifFPS = 10;
        store.setOptions(o);
        runToEnd(store);
        QCOMPARE(names(store.results()), QStringList{"moving.gif"});
        const auto facts = MediaProbe::read(store.results().front(), true);
        // 640 × 360 scaled to a width of 160 is 90 high, and 2 s at 10 frames a second are 20
        // frames.
        QCOMPARE(facts.width, 160);
        QCOMPARE(facts.height, 90);
        QCOMPARE(facts.frames, 20);
        QVERIFY(qAbs(facts.duration - 2.0) < 0.05);

        // A very short range still gives two frames.
        o.rangeStart = 1;
        // 0.05 s is half a frame at this rate, so the count of two comes from a lower limit and
        // not from the arithmetic. The same job is run again, without another start().
        o.rangeEnd = 1.05;
        store.setOptions(o);
        runToEnd(store);
        QCOMPARE(MediaProbe::read(store.results().front(), true).frames, 2);
    }

    // A video cut short, as a copy broken off leaves it, on the shelf: each action on it fails, and
    // says so in one line of ours in the log, none of the video libraries' own (they said the
    // file lacks its index several times over for each action, and again for its picture).
    void unreadableVideoLogsOneLineOfOursPerFailure()
    {
        const QString folder = ActionsFixture::fresh("cut");
        QFile whole(ActionsFixture::video(folder + "/whole.mp4", 2));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QFile cut(folder + "/cut.mp4");
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(whole.readAll().first(whole.size() / 2));
        cut.close();
        whole.remove();

        QString expected;
        // Begins only after the clips are made, so nothing written while making them is caught.
        StandardErrorCapture err;
        // The picture can't be made either, but it adds no line to the expected text: this failure
        // has to stay silent.
        QVERIFY(VideoOps::thumbnail(cut.fileName(), 64).isNull());
        for (const A action : {A::CompressVideo, A::ToMP4, A::Gif, A::Trim, A::ExtractAudio, A::Mute, A::Frame}) {
            FileActions store;
            store.start(action, {cut.fileName()});
            runToEnd(store);
            QCOMPARE(store.phase(), Phase::Failed);
            QVERIFY2(store.failure().contains("cut.mp4"), qPrintable(store.failure()));
            expected += "Halvane: " + FileAction::title(action) + ": " + store.failure() + "\n";
        }
        // take() has restored standard error by the time the comparison is made. The whole text
        // has to match, so an extra line from a library fails as surely as a missing one of ours.
        QCOMPARE(err.take(), expected);
    }

    void notes_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<qint64>("in");
        QTest::addColumn<qint64>("out");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<QString>("note");
        // 900 KB of 2048 KB is 44%, so 56% is saved. The rows after it show when the percentage is
        // left out: when the result grew, and when the saving is under 1% (500 bytes of 100000).
        QTest::newRow("smaller") << int(A::Compress) << qint64(2 * 1024 * 1024) << qint64(900 * 1024) << QStringList{}
                                 << QString::fromUtf8("2 MB → 900 KB · 56% smaller");
        QTest::newRow("larger") << int(A::Convert) << qint64(1000) << qint64(5000) << QStringList{}
                                << QString::fromUtf8("1000 bytes → 5 KB");
        QTest::newRow("under one percent") << int(A::Convert) << qint64(100000) << qint64(99500) << QStringList{}
                                           << QString::fromUtf8("98 KB → 97 KB");
        // Mute gives no sizes even though they are known, and of several skipped files only the
        // first reason is quoted after the count.
        QTest::newRow("no size part") << int(A::Mute) << qint64(1000) << qint64(500) << QStringList{"x.mov has no sound.", "y"}
                                      << "2 skipped: x.mov has no sound.";
    }

    // Calls the wording function directly with a made-up output, so exact byte counts can be tried
    // that a real run couldn't promise.
    void notes()
    {
        QFETCH(int, action);
        QFETCH(qint64, in);
        QFETCH(qint64, out);
        QFETCH(QStringList, skipped);
        QFETCH(QString, note);
        FileActionOutput output;
        output.results = {"/x/r"};
        output.inputTotal = in;
        output.outputTotal = out;
        output.skipped = skipped;
        QCOMPARE(FileActionWork::note(A(action), output), note);
    }
};

HALVANE_TEST_GUI_MAIN(TestFileActions)
#include "tst_fileactions.moc"
