/*
 * Runs a whole AppDelegate against real image files in the home's screenshot folder and checks the
 * stores it hands out. One test follows openEditor into the document's image and source URL; the
 * other follows a new shot from the folder through a reload into the live activity, until opening
 * the editor ends it. Both tests use the same folder on disk, so the second empties it before
 * building its own delegate.
 */
#include "QmlWarnings.h"
#include "App/AppDelegate.h"
#include "App/LiveFeed.h"
#include "Editor/ScreenshotStore.h"
#include "Editor/ShotDocument.h"
#include "Notch/LiveActivity.h"
#include "Notch/LiveActivitySource.h"
#include "Notch/NotchTab.h"
#include "Support/Defaults.h"
#include "TestHome.h"

#include <QApplication>

// The editor's place in the composition root: opening a file in it, and the fresh shot beside
// the notch.
class EditorWiringTest : public QObject {
    Q_OBJECT

    static QString screenshotFolder() { return QDir::homePath() + QStringLiteral("/Pictures/Screenshots"); }

    // The format comes from the extension in name, because save is given none; an existing file of
    // that name is overwritten.
    static QString writeShot(const QString& name, QSize size = {120, 80})
    {
        QDir().mkpath(screenshotFolder());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = screenshotFolder() + QLatin1Char('/') + name;
        image.save(path);
        return path;
    }

private slots:
    // Qt Test calls init before each test function, so this applies to every test anew.
    void init() { QmlWarnings::failTest(); }

    void openEditorLoadsAReadablePicture()
    {
        AppDelegate app;
        const QString png = writeShot(QStringLiteral("Screenshot one.png"));
        app.openEditor(png);
        QCOMPARE(app.store<ShotDocument>().image().size(), QSize(120, 80));
        QCOMPARE(app.store<ShotDocument>().sourceUrl(), QUrl::fromLocalFile(png));

        // Named like a picture but holding plain text, so the failure has to come from the
        // content.
        const QString broken = screenshotFolder() + QStringLiteral("/Screenshot broken.png");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        // Closing flushes the buffered text, so openEditor meets the full content on disk.
        file.close();
        app.openEditor(broken);
        QCOMPARE(app.store<ShotDocument>().sourceUrl(), QUrl::fromLocalFile(png)); // unchanged
    }

    void aFreshShotIsTheLiveActivityUntilTheEditorOpens()
    {
        // The shots the test above wrote may have been born in the same tick of the file system's
        // clock as this one, and then one of them, known already, would list as the newest.
        QVERIFY(QDir(screenshotFolder()).removeRecursively());
        QVERIFY(QDir().mkpath(screenshotFolder()));
        AppDelegate app;
        LiveActivitySource live;
        // The feed gets the delegate's own stores, so what app changes below shows in
        // feed.inputs().
        LiveFeed feed(app.store<Defaults>(), LiveFeed::Stores{app.store<NotchModel>(), app.store<AgentStore>(), app.store<PushStore>(), app.store<RemindersStore>(), app.store<CustomWidgetStore>(), app.store<WidgetBuilder>(), app.store<MediaStore>(), app.store<ScreenshotStore>(), app.store<FocusStore>()},
                      live);
        // If the store read another folder, the shot written below would never be found.
        QCOMPARE(ScreenshotStore::folder(), screenshotFolder());
        // This reload sees the folder while it is still empty, so the shot written next is new to
        // the second one.
        app.store<ScreenshotStore>().reload(false);
        writeShot(QStringLiteral("Screenshot test.png"));
        app.store<ScreenshotStore>().reload(true);
        QVERIFY(app.store<ScreenshotStore>().hasFresh());
        // A failed QVERIFY returns from the test, which keeps the next line from dereferencing an
        // empty value.
        QVERIFY(live.live());
        QCOMPARE(live.live()->style, LiveActivity::Style::shot);
        QCOMPARE(LiveActivities::preferredTab(feed.inputs()), NotchTab::fromKey("screenshots"));
        // No file is passed: opening the editor must by itself end the shot's freshness, without
        // another reload.
        app.openEditor(std::nullopt);
        QVERIFY(!app.store<ScreenshotStore>().hasFresh());
        QVERIFY(feed.inputs().freshShotName.isEmpty());
    }
};

HALVANE_TEST_MAIN_IMPL(EditorWiringTest, QApplication)
#include "tst_editorwiring.moc"
