/*
 * Runs a ScreenshotStore on a temporary folder and settings file, with pictures written straight
 * to disk and, in all but one test, a fake in place of the desktop's capture. Tests that need a
 * store build their own Fixture, so no list, watcher or file carries over. A direct reload fills
 * the list before it returns and is checked at once; thumbnails, the watcher's finds and finished
 * captures come later through the event loop, so those checks wait.
 */
#include "Settle.h"
#include "Editor/ScreenshotStore.h"
#include "Support/Defaults.h"
#include "Support/FolderWatch.h"
#include "Support/Settings/ScreenshotSettings.h"
#include "TestHome.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A failed QVERIFY in here marks the test as failed but returns only from this helper, so the
// caller runs on. The 64 by 40 size is what the thumbnail check compares with.
void writePng(const QString& path, QColor color = Qt::red)
{
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(color);
    QVERIFY(image.save(path, "png"));
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Writes a picture into the target, or leaves it as the user's Escape would.
class FakeCapture final : public ShotCapture {
public:
    bool writes = true;
    // Left empty for a taken picture and for a cancelled one alike, so the store can tell those
    // two apart only by what is in the target.
    std::optional<RegionCapture::Unavailable> unavailable; // nothing here can capture
    int calls = 0;
    void capture(const QString& target, RegionCapture::Done done) override
    {
        ++calls;
        if (writes)
            writePng(target, Qt::blue);
        // Reports from the event loop, after capture() has returned, as a real tool would. The
        // value is read when the timer fires, and this object has to live until then.
        QTimer::singleShot(0, [this, done] { done(unavailable); });
    }
};

} // namespace

class ScreenshotStoreTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // Members are destroyed in reverse order: the store goes before the capture and the
        // defaults it was given, and the directory is removed last. The folder and the defaults
        // take their paths from it, so it also has to come first.
        QTemporaryDir dir;
        Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
        QString folder = dir.filePath(QStringLiteral("shots"));
        FakeCapture capture;
        std::unique_ptr<ScreenshotStore> store;

        enum class Layer { fake,
                           desktop };

        // Shared with the test that waits for the watcher's look, so that its wait and the store's
        // delay can't drift apart.
        static constexpr int reloadDelayMs = 5;

        // The default of 8000 ms is longer than the 5 seconds a QTRY check waits, so a shot that
        // became fresh by mistake doesn't lapse before it is noticed. A test of the lapse passes a
        // short time.
        explicit Fixture(int freshMs = 8000, Layer layer = Layer::fake)
        {
            QDir().mkpath(folder);
            ScreenshotStore::Options options;
            options.folder = folder;
            // Null makes the store use the desktop's own capture.
            options.capture = layer == Layer::fake ? &capture : nullptr;
            options.reloadDelayMs = reloadDelayMs;
            options.freshMs = freshMs;
            options.captureDelayMs = 0;
            store = std::make_unique<ScreenshotStore>(defaults, options);
        }
        QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
        QStringList names() const
        {
            QStringList list;
            for (const ScreenshotStore::Shot& shot : store->shots())
                list << shot.name();
            return list;
        }
    };

private slots:
    void recognisedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        QTest::newRow("English") << "Screenshot 2026-01-02 at 10.11.12.png" << true;
        // The upper-case ending is deliberate: the extension has to match in either case.
        QTest::newRow("German") << "Bildschirmfoto 2026-01-02 um 10.11.12.PNG" << true;
        QTest::newRow("CleanShot") << "CleanShot 2026-01-02 at 10.11.12@2x.jpg" << true;
        QTest::newRow("Italian heic") << "Schermata 2026.heic" << true;
        QTest::newRow("Spanish tiff") << "Captura de pantalla 1.tiff" << true;
        QTest::newRow("old English") << "Screen Shot 2019.jpeg" << true;
        QTest::newRow("French") << "Capture d’écran.png" << true;
        // The refused names each miss one thing: the holiday photo has a good extension but no
        // known prefix, the PDF the reverse, and the last two have something in front of the
        // prefix.
        QTest::newRow("holiday photo") << "Holiday 2025.jpg" << false;
        QTest::newRow("a PDF") << "Screenshot notes.pdf" << false;
        QTest::newRow("hidden") << ".Screenshot 1.png" << false;
        QTest::newRow("prefix elsewhere") << "My screenshot.png" << false;
    }
    void recognisedNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        QCOMPARE(ScreenshotStore::recognised(name), listed);
    }

    void listsOnlyScreenshotsOfTheFolder()
    {
        Fixture f;
        for (const char* name : {"Screenshot 2026-01-02 at 10.11.12.png", "Bildschirmfoto 2026-01-02.png",
                                 "CleanShot 2026-01-02.png", "Holiday.png", ".Screenshot hidden.png"})
            writePng(f.path(QString::fromUtf8(name)));
        writeBytes(f.path(QStringLiteral("Screenshot notes.pdf")), "%PDF-1.4");
        // A folder with a screenshot's name must not be listed, nor the picture inside it, so the
        // store has to check for plain files and stay out of subfolders.
        QDir().mkpath(f.path(QStringLiteral("Screenshot folder.png")));
        writePng(f.path(QStringLiteral("Screenshot folder.png/Screenshot inner.png")));
        f.store->reload(false);
        QStringList names = f.names();
        // Files written this quickly can share a date, which leaves their order open, so only the
        // set of names is compared.
        names.sort();
        QCOMPARE(names, (QStringList{"Bildschirmfoto 2026-01-02.png", "CleanShot 2026-01-02.png", "Screenshot 2026-01-02 at 10.11.12.png"}));
        QVERIFY(!f.store->hasFresh());
        QTRY_COMPARE(f.store->thumbnailCount(), 3);
        QCOMPARE(f.store->thumbnailOf(f.store->shots().first().path).size(), QSize(64, 40));
    }

    void keepsTheNewestTwentyFour()
    {
        Fixture f;
        for (int i = 0; i < 30; ++i)
            writePng(f.path(QStringLiteral("Screenshot %1.png").arg(i)));
        f.store->reload(false);
        QCOMPARE(f.store->shots().size(), 24);
        QDateTime oldestListed = f.store->shots().last().date;
        // Equal dates are allowed, as several of the 30 files may be written within one tick of
        // the clock.
        for (int i = 1; i < 24; ++i)
            QVERIFY(f.store->shots()[i - 1].date >= f.store->shots()[i].date);
        for (const QFileInfo& info : QDir(f.folder).entryInfoList(QDir::Files)) {
            const bool listed = f.names().contains(info.fileName());
            // Uses the creation time where the file system keeps one, else the last change. The
            // six files left out may be as old as the oldest listed one, but not newer.
            const QDateTime date = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
            if (!listed)
                QVERIFY(date <= oldestListed);
        }
    }

    void shotsArePublishedOnlyOnChange()
    {
        Fixture f;
        writePng(f.path(QStringLiteral("Screenshot a.png")));
        QSignalSpy changed(f.store.get(), &ScreenshotStore::shotsChanged);
        f.store->reload(false);
        // Finds the same folder again, so the list is equal and no second signal may follow.
        f.store->reload(false);
        QCOMPARE(changed.size(), 1);
    }

    void aNewShotIsFreshOnce()
    {
        Fixture f(150);
        writePng(f.path(QStringLiteral("Screenshot old.png")));
        f.store->reload(false); // as at launch: listed, never announced
        QVERIFY(!f.store->hasFresh());
        f.store->watch();
        // Written after watch() and with no reload, so only the watcher can find it.
        writePng(f.path(QStringLiteral("Screenshot new.png")));
        QTRY_VERIFY(f.store->hasFresh());
        QCOMPARE(f.store->fresh().name(), QStringLiteral("Screenshot new.png"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.store->hasFresh(), 2000);
        // The file is still there and this reload may announce, but the shot is already known and
        // must not become fresh again.
        f.store->reload(true);
        QVERIFY(!f.store->hasFresh());
    }

    void anOldShotIsNotAnnounced()
    {
        Fixture f;
        writePng(f.path(QStringLiteral("Screenshot a.png")));
        // Passing a time 20 seconds ahead makes the file look that old. Being new to the list
        // isn't enough to be announced.
        f.store->reload(true, QDateTime::currentDateTime().addSecs(20));
        QVERIFY(!f.store->hasFresh());
    }

    void watchingTwiceMakesOneWatcher()
    {
        Fixture f;
        f.store->watch();
        f.store->watch();
        QVERIFY(f.store->watching());
        QCOMPARE(f.store->findChildren<PathWatcher*>().size(), 1);
    }

    void enableTurnsTheFeatureOnOnce()
    {
        Fixture f;
        writePng(f.path(QStringLiteral("Screenshot a.png")));
        // Does in one call what other tests do with reload(false) and watch(): the picture already
        // there is listed but not announced. The list has to be filled when this returns, as
        // nothing here waits.
        f.store->enable();
        QVERIFY(f.defaults.get(Settings::screenshotsEnabled));
        QCOMPARE(f.store->shots().size(), 1);
        QVERIFY(f.store->watching());
        QVERIFY(!f.store->hasFresh());
    }

    void aCaptureOpensTheEditorAndIsNeverFresh()
    {
        Fixture f;
        f.store->reload(false);
        // The watcher is on, so it sees the captured file too and could announce what the editor
        // already shows.
        f.store->watch();
        QSignalSpy editor(f.store.get(), &ScreenshotStore::editorRequested);
        QSignalSpy collapse(f.store.get(), &ScreenshotStore::collapseRequested);
        f.store->capture();
        QTRY_COMPARE(editor.size(), 1);
        QCOMPARE(collapse.size(), 1);
        const QString target = editor.first().first().toString();
        QVERIFY(QFileInfo(target).fileName().startsWith(QStringLiteral("Screenshot ")));
        QVERIFY(f.names().contains(QFileInfo(target).fileName()));
        // The watcher's own look at the new file: every notice the kernel queued handed out and
        // delivered, then read once the delayed looks they set off have run.
        FolderWatch::drain();
        QVERIFY(Settle::drained());
        // Uses the store's own delay, since a shorter one could read before the store has looked.
        // The result stays empty until the timer has run, so the test waits for a value before it
        // reads it.
        const auto looked = Settle::atTimer<bool>(Fixture::reloadDelayMs, [&] { return f.store->hasFresh(); });
        QTRY_VERIFY_WITH_TIMEOUT(looked->has_value(), Settle::limitMs);
        QVERIFY(!**looked);
        QVERIFY(!f.store->hasFresh());
    }

    void aCancelledCaptureChangesNothing()
    {
        Fixture f;
        writePng(f.path(QStringLiteral("Screenshot a.png")));
        f.store->reload(false);
        f.capture.writes = false;
        QSignalSpy editor(f.store.get(), &ScreenshotStore::editorRequested);
        QSignalSpy unavailable(f.store.get(), &ScreenshotStore::captureUnavailable);
        f.store->capture();
        // The count goes up before the result is reported, so the short wait that follows gives a
        // wrong signal time to arrive.
        QTRY_COMPARE(f.capture.calls, 1);
        (void)QTest::qWaitFor([&] { return !editor.isEmpty() || !unavailable.isEmpty(); }, 20);
        QCOMPARE(editor.size(), 0);
        QCOMPARE(unavailable.size(), 0); // the user's own cancel says nothing
        // Counts the files on disk, not the store's list, so a leftover under the claimed name
        // would show.
        QCOMPARE(QDir(f.folder).entryList(QDir::Files).size(), 1);
        QCOMPARE(f.store->shots().size(), 1);
    }

    // The desktop's capture with no capture tool installed lets go of the name it claimed in the
    // folder, as a cancelled one does, and says what to install.
    void aCaptureWithoutAnyToolLeavesNothing()
    {
        Fixture f(8000, Fixture::Layer::desktop);
        QTemporaryDir noTools;
        const QByteArray path = qgetenv("PATH");
        // PATH belongs to the whole process, so an empty folder hides every tool looked up through
        // it, and the guard puts the old value back even when a check returns early.
        qputenv("PATH", QFile::encodeName(noTools.path()));
        const auto restore = qScopeGuard([path] { qputenv("PATH", path); });
        QSignalSpy editor(f.store.get(), &ScreenshotStore::editorRequested);
        QSignalSpy unavailable(f.store.get(), &ScreenshotStore::captureUnavailable);
        f.store->capture();
        QTRY_COMPARE(unavailable.size(), 1);
        QCOMPARE(unavailable.first().first().toString(), QStringLiteral("Install maim or scrot"));
        QCOMPARE(editor.size(), 0);
        QCOMPARE(QDir(f.folder).entryList(QDir::Files), QStringList());
    }

    void twoCapturesInOneSecondKeepBoth()
    {
        Fixture f;
        const QString taken = f.path(QStringLiteral("Screenshot ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss")) + QStringLiteral(".png"));
        // Takes the name a capture in this second would get, so the first capture already has to
        // find another. If the second turns over in between, the names differ anyway and the
        // checks still hold.
        writePng(taken, Qt::green);
        QSignalSpy editor(f.store.get(), &ScreenshotStore::editorRequested);
        f.store->capture();
        // Starts before the first capture has reported, so the two have to claim different names
        // while both are under way.
        f.store->capture();
        QTRY_COMPARE(editor.size(), 2);
        QVERIFY(editor[0].first().toString() != editor[1].first().toString());
        QVERIFY(editor[0].first().toString() != taken);
        QVERIFY(QFile::exists(editor[0].first().toString()));
        QVERIFY(QFile::exists(editor[1].first().toString()));
        QImage kept(taken);
        // The fake paints blue, so a green pixel shows that neither capture wrote here.
        QCOMPARE(kept.pixelColor(0, 0), QColor(Qt::green)); // never overwritten
    }

    void anUndecodableShotKeepsItsPlaceholder()
    {
        Fixture f;
        // Its name and extension are accepted, so it is the decoding that fails. The thumbnail
        // count must settle at 1 for two files.
        writeBytes(f.path(QStringLiteral("Screenshot broken.png")), "not a picture");
        writePng(f.path(QStringLiteral("Screenshot good.png")));
        f.store->reload(false);
        QTRY_COMPARE(f.store->thumbnailCount(), 1);
        QVERIFY(f.store->thumbnailOf(f.path(QStringLiteral("Screenshot broken.png"))).isNull());
    }

    void trashReloads()
    {
        Fixture f;
        writePng(f.path(QStringLiteral("Screenshot a.png")));
        f.store->reload(false);
        f.store->trash(f.path(QStringLiteral("Screenshot a.png")));
        // Checked without a wait and with no watcher on, so trash() has to bring the list up to
        // date itself.
        QVERIFY(f.store->shots().isEmpty());
    }
};

HALVANE_TEST_GUI_MAIN(ScreenshotStoreTest)
#include "tst_screenshotstore.moc"
