#include "App/AppDelegate.h"
#include "App/LiveFeed.h"
#include "Editor/ScreenshotStore.h"
#include "Editor/ShotDocument.h"
#include "Notch/LiveActivity.h"
#include "Notch/LiveActivitySource.h"
#include "Notch/NotchTab.h"
#include "TestHome.h"

#include <QApplication>

// The editor's place in the composition root: opening a file in it, and the fresh shot beside
// the notch.
class EditorWiringTest : public QObject {
    Q_OBJECT

    static QString screenshotFolder() { return QDir::homePath() + QStringLiteral("/Pictures/Screenshots"); }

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
    void openEditorLoadsAReadablePicture()
    {
        AppDelegate app;
        const QString png = writeShot(QStringLiteral("Screenshot one.png"));
        app.openEditor(png);
        QCOMPARE(app.shotDocument().image().size(), QSize(120, 80));
        QCOMPARE(app.shotDocument().sourceUrl(), QUrl::fromLocalFile(png));

        const QString broken = screenshotFolder() + QStringLiteral("/Screenshot broken.png");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        app.openEditor(broken);
        QCOMPARE(app.shotDocument().sourceUrl(), QUrl::fromLocalFile(png)); // unchanged
    }

    void aFreshShotIsTheLiveActivityUntilTheEditorOpens()
    {
        AppDelegate app;
        LiveActivitySource live;
        LiveFeed feed(LiveFeed::Stores{app.model(), app.agents(), app.pushes(), app.reminders(), app.custom(),
                                       app.builder(), app.media(), app.screenshots(), app.focus()},
                      live);
        QCOMPARE(ScreenshotStore::folder(), screenshotFolder());
        app.screenshots().reload(false);
        writeShot(QStringLiteral("Screenshot test.png"));
        app.screenshots().reload(true);
        QVERIFY(app.screenshots().hasFresh());
        QVERIFY(live.live());
        QCOMPARE(live.live()->style, LiveActivity::Style::shot);
        QCOMPARE(LiveActivities::preferredTab(feed.inputs()), NotchTab(NotchTab::Kind::Screenshots));
        app.openEditor(std::nullopt);
        QVERIFY(!app.screenshots().hasFresh());
        QVERIFY(feed.inputs().freshShotName.isEmpty());
    }
};

HALVANE_TEST_MAIN_IMPL(EditorWiringTest, QApplication)
#include "tst_editorwiring.moc"
