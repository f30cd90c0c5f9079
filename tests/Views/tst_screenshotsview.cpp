// The notch's Screenshots tab off screen over a store of a temporary folder: the opt-in card
// until the user turns the feature on, the empty strip, and the fresh shot's tile; and the fresh
// shot beside the closed notch.
#include "Editor/ScreenshotStore.h"
#include "Views/AgentImageProvider.h"
#include "Editor/ScreenshotsTab.h"
#include "Notch/LiveActivity.h"
#include "Support/Defaults.h"
#include "Support/Settings/ScreenshotSettings.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"
#include "Views/Editor/ShotImageProvider.h"

#include <QQuickView>
#include <QSet>
#include <QTemporaryDir>

// Each test gets its own settings file and its own screenshot folder inside one temporary
// directory. The tests write files into the folder and then call the store's reload themselves, so
// the moment a shot is listed is under their control. The views reach the store and the tab
// through the list kept by ViewHarness, and most checks look an item up by its object name and
// read its properties.
class TestScreenshotsView : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before the store and the tab, which are built on a reference to it. Members are
    // destroyed in reverse order, so the settings go last.
    std::unique_ptr<Defaults> m_settings;
    std::unique_ptr<ScreenshotStore> m_store;
    std::unique_ptr<ScreenshotsTab> m_tab;
    QString m_folder;

    // Puts raw bytes under a picture's name, for a file that no decoder can read. QVERIFY returns
    // only from this helper: when the open fails the test is marked as failed, but the caller runs
    // on.
    void writeBytes(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_folder + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A single flat colour, so one pixel from the middle of a thumbnail is enough to recognise the
    // picture at whatever scale it is drawn.
    void writeShot(const QString& name)
    {
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(m_folder + QLatin1Char('/') + name, "png"));
    }

    std::unique_ptr<QQuickView> show() { return ViewHarness::show("Screenshots/ScreenshotsView", QSize(656, 230)); }

    static bool shown(QQuickItem* root, const char* name) { return ViewHarness::item(root, name) != nullptr; }

private slots:
    void init()
    {
        QmlWarnings::failTest();
        // The old tab goes first, then the old store, and only then are the settings replaced,
        // because each is built on references to what follows it here.
        m_tab.reset();
        m_store.reset();
        // The temporary directory is shared by all tests of the class, so a random name keeps one
        // test's settings, such as the opt-in, out of the next. The folder below gets one for the
        // same reason.
        m_settings = std::make_unique<Defaults>(m_dir.filePath(QUuid::createUuid().toString() + ".json"));
        m_folder = m_dir.filePath(QUuid::createUuid().toString());
        QDir().mkpath(m_folder);
        ScreenshotStore::Options options;
        options.folder = m_folder;
        options.reloadDelayMs = 5;
        // Short enough for a test to watch a shot stop being fresh, yet the checks on its fresh
        // look have to finish within this time.
        options.freshMs = 300;
        m_store = std::make_unique<ScreenshotStore>(*m_settings, options);
        m_tab = std::make_unique<ScreenshotsTab>(*m_store, *m_settings);
        // The list holds plain pointers, so it has to be filled again whenever the store and the
        // tab are replaced.
        ViewHarness::stores() = {m_store.get(), m_tab.get()};
    }

    void offShowsOnlyTheOptInCard()
    {
        // The store lists this shot although the feature is off. The missing strip is therefore
        // the switch's doing and not that of an empty list.
        writeShot(QStringLiteral("Screenshot one.png"));
        m_store->reload(false);
        QCOMPARE(m_store->shots().size(), 1);
        const auto window = show();
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QVERIFY(shown(root, "optIn"));
        QVERIFY(shown(root, "enable"));
        QVERIFY(!shown(root, "strip"));
        QVERIFY(!shown(root, "tiles"));
    }

    // Turning the feature on with no screenshot yet changes no list, yet the tab leaves the card.
    void optingInOnAnEmptyFolder()
    {
        const auto window = show();
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        ViewHarness::click(window.get(), ViewHarness::item(root, "enable"));
        QVERIFY(m_settings->get(Settings::screenshotsEnabled));
        QTRY_VERIFY(shown(root, "strip"));
        QVERIFY(!shown(root, "optIn"));
        QCOMPARE(ViewHarness::item(root, "header")->property("text").toString(), QStringLiteral("No screenshots yet"));
        QVERIFY(shown(root, "empty"));
        QCOMPARE(ViewHarness::item(root, "empty")->property("title").toString(), QStringLiteral("Take a screenshot"));
        QVERIFY(shown(root, "openEditor"));
        QVERIFY(shown(root, "capture"));
        QVERIFY(!shown(root, "tiles"));
    }

    void theFreshTileUntilItClears()
    {
        m_settings->set(Settings::screenshotsEnabled, true);
        // Taken in by reload(false), this shot is the baseline and doesn't count as fresh. The one
        // written later and read with reload(true) does.
        writeShot(QStringLiteral("Screenshot old.png"));
        m_store->reload(false);
        const auto window = show();
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        // The first tile has to be there before the second file is written, so that the count of
        // two further down shows the open view following the store.
        QTRY_COMPARE(ViewHarness::items(root, "picture").size(), 1);

        writeShot(QStringLiteral("Screenshot new.png"));
        m_store->reload(true);
        QVERIFY(m_store->hasFresh());
        QTRY_COMPARE(ViewHarness::items(root, "picture").size(), 2);
        QCOMPARE(ViewHarness::item(root, "header")->property("text").toString(), QStringLiteral("Click to edit · drag to use"));
        // Newest first: the fresh shot's tile leads, with its border, dot and age.
        const QList<QQuickItem*> borders = ViewHarness::items(root, "border");
        QCOMPARE(borders.size(), 2);
        // The pen of a QML rectangle is an object of its own, so its colour and width are read
        // through the "border" property of the item that is itself named "border".
        QCOMPARE(borders[0]->property("border").value<QObject*>()->property("color").value<QColor>(), QColor("#0a84ff"));
        QCOMPARE(borders[0]->property("border").value<QObject*>()->property("width").toReal(), 2.0);
        QCOMPARE(borders[1]->property("border").value<QObject*>()->property("width").toReal(), 0.5);
        QCOMPARE(ViewHarness::items(root, "freshDot").size(), 1);
        QCOMPARE(ViewHarness::texts(root, "age").first(), QStringLiteral("Just now"));

        // The store drops the fresh shot by itself after freshMs. The view follows, so the two are
        // waited for in turn.
        QTRY_VERIFY(!m_store->hasFresh());
        QTRY_VERIFY(ViewHarness::items(root, "freshDot").isEmpty());
        QCOMPARE(ViewHarness::items(root, "border")[0]->property("border").value<QObject*>()->property("width").toReal(), 0.5);
    }

    // Every tile's picture arrives, whatever the depth of its PNG, and shows its own colours.
    void tilesOfEveryDepth()
    {
        m_settings->set(Settings::screenshotsEnabled, true);
        // Larger than the whole view of 656 by 230, so no picture can be drawn at its own size.
        const QSize size(1600, 1000);
        // The three formats are 16 bits a channel with alpha, 16 bits of grey, and one bit a pixel
        // with a colour table.
        QImage deep(size, QImage::Format_RGBA64);
        deep.fill(QColor(200, 30, 40));
        QImage grey(size, QImage::Format_Grayscale16);
        grey.fill(QColor(128, 128, 128));
        QImage mono(size, QImage::Format_Mono);
        mono.setColorTable({qRgb(20, 60, 220), qRgb(250, 250, 250)});
        // Sets each pixel to index 0, which the table above makes the blue (20, 60, 220).
        mono.fill(0);
        QVERIFY(deep.save(m_folder + "/Screenshot deep.png"));
        QVERIFY(grey.save(m_folder + "/Screenshot grey.png"));
        QVERIFY(mono.save(m_folder + "/Screenshot mono.png"));
        m_store->reload(false);
        const auto window = show();
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QTRY_COMPARE(ViewHarness::items(root, "picture").size(), 3);
        for (QQuickItem* spinner : ViewHarness::items(root, "spinner"))
            QTRY_VERIFY(!spinner->isVisible());
        // A set, because the order of the tiles doesn't matter here. It still needs three
        // different colours: if two tiles showed the same picture it would hold only two.
        QSet<QRgb> seen;
        // Grabbed only after the spinners are gone, since a picture item exists before its image
        // has arrived. The centres below are scene coordinates used directly as pixels of the
        // grab, which holds at a device pixel ratio of 1.
        const QImage grab = window->grabWindow();
        for (QQuickItem* picture : ViewHarness::items(root, "picture"))
            seen << grab.pixel(picture->mapToScene(QPointF(picture->width() / 2, picture->height() / 2)).toPoint());
        QCOMPARE(seen, (QSet<QRgb>{qRgb(200, 30, 40), qRgb(128, 128, 128), qRgb(20, 60, 220)}));
    }

    // Beside the closed notch the fresh shot's thumbnail stands in for the camera icon once the
    // store has decoded it; a file it can't decode keeps the icon.
    void theFreshShotBesideTheNotch_data()
    {
        QTest::addColumn<bool>("decodable");
        QTest::newRow("a picture") << true;
        QTest::newRow("an undecodable file") << false;
    }
    void theFreshShotBesideTheNotch()
    {
        QFETCH(bool, decodable);
        // Reads the still empty folder first, so the file written next is new to the store when
        // reload(true) runs.
        m_store->reload(false);
        if (decodable)
            writeShot(QStringLiteral("Screenshot test.png"));
        else
            writeBytes(QStringLiteral("Screenshot test.png"), "not a picture");
        m_store->reload(true);
        // Holds for the undecodable file as well: a shot is fresh because its file appeared,
        // before anything has decoded it.
        QVERIFY(m_store->hasFresh());
        LiveInputs inputs;
        // The name is the only input set, so no other activity competes and the choice has to be
        // the shot.
        inputs.freshShotName = m_store->fresh().name();
        const std::optional<LiveActivity> live = LiveActivities::choose(inputs);
        QVERIFY(live && live->style == LiveActivity::Style::shot);

        // This window is set up by hand instead of through ViewHarness::show, so the providers,
        // the import path and the singletons have to be in the engine before setSource loads the
        // view. The engine takes ownership of the providers. The shot provider gets a plain
        // pointer to the store, which outlives this local window.
        QQuickView window;
        window.engine()->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        window.engine()->addImageProvider(QStringLiteral("agent"), new AgentImageProvider);
        window.engine()->addImageProvider(QStringLiteral("shot"), new ShotImageProvider(m_store.get()));
        window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        ViewSingletons::provide(*window.engine(), m_store.get());
        window.setColor(Qt::black);
        // Initial properties take effect only when set before the source is loaded.
        window.setInitialProperties({{"live", QVariant::fromValue(*live)}, {"width", 400}, {"height", 32}});
        window.setSource(OffscreenRenderer::view(QStringLiteral("LiveActivityView")));
        QCOMPARE(window.status(), QQuickView::Ready);
        window.resize(400, 32);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem* root = window.rootObject();
        QQuickItem* thumb = root->findChild<QQuickItem*>(QStringLiteral("shotThumb"));
        QQuickItem* icon = root->findChild<QQuickItem*>(QStringLiteral("plainIcon"));
        // Both items exist in either row; only their visibility tells which one is shown.
        QVERIFY(thumb && icon);
        if (!decodable) {
            // Watched for as long as a decode takes: the picture never shows.
            (void)QTest::qWaitFor([&] { return thumb->isVisible(); }, 300);
            QVERIFY(!thumb->isVisible());
            QVERIFY(icon->isVisible());
            return;
        }
        QTRY_VERIFY(thumb->isVisible());
        QVERIFY(!icon->isVisible());
        QCOMPARE(thumb->size(), QSizeF(22, 16));
        // The picture fills the box: its colour shows at the centre of the thumbnail.
        const QPoint centre = thumb->mapToScene(QPointF(11, 8)).toPoint();
        // The grab is repeated until the colour is there, as the item can be visible before its
        // picture has been painted. The point (11, 8) is the middle of the 22 by 16 box.
        QTRY_COMPARE(window.grabWindow().pixelColor(centre), QColor(Qt::darkCyan));
    }
};

HALVANE_TEST_GUI_MAIN(TestScreenshotsView)
#include "tst_screenshotsview.moc"
