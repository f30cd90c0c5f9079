// The Shelf tab off screen: the drop zone empty and targeted, the header and tiles with files,
// and the Actions menu only for files that some action takes together.
#include "Actions/FileActions.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "Support/Settings/ShelfSettings.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"
#include "Widgets/ShelfStore.h"

#include <QFile>
#include <functional>
#include <QQuickView>
#include <QTemporaryDir>

// Each test gets a new shelf over a new settings file, while the file actions, the notch model and
// the temporary directory last for the whole class. Files are put on the shelf through the store
// and not by a real drag, and the view is then checked by object names.
class TestShelfView : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_settings;
    std::unique_ptr<ShelfStore> m_shelf;
    FileActions m_actions;
    NotchModel m_model{Defaults::shared()};

    // Creates the file on first use and returns the same URL after that. The content is one letter
    // whatever the extension, so a file counts as an image or as audio here by its name alone.
    QUrl file(const QString& name)
    {
        QFile f(m_dir.filePath(name));
        if (!f.exists() && f.open(QIODevice::WriteOnly))
            f.write("x");
        return QUrl::fromLocalFile(m_dir.filePath(name));
    }

private slots:
    void init()
    {
        QmlWarnings::failTest();
        m_settings = std::make_unique<Defaults>(m_dir.filePath(QUuid::createUuid().toString() + ".json"));
        m_shelf = std::make_unique<ShelfStore>(*m_settings);
        // The list holds plain pointers and the shelf has just been replaced, so it is filled anew
        // for each test.
        ViewHarness::stores() = {m_shelf.get(), &m_actions, &m_model};
    }

    void emptyDropZone_data()
    {
        QTest::addColumn<bool>("targeted");
        QTest::newRow("idle") << false;
        QTest::newRow("a drag over the notch") << true;
    }
    void emptyDropZone()
    {
        QFETCH(bool, targeted);
        // The state of a drag over the notch is passed in as a property; no drag events are sent.
        const auto window = ViewHarness::show("Shelf/ShelfView", QSize(656, 230), {{"targeted", targeted}});
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QVERIFY(ViewHarness::item(root, "shelfDropZone"));
        QCOMPARE(ViewHarness::item(root, "shelfEmptyDetail")->property("text").toString(), "Drag them out to any app.");
        const QColor stroke = ViewHarness::item(root, "shelfDashes")->property("stroke").value<QColor>();
        // One comparison serves both rows: the dashes have to be blue when targeted and must not
        // be blue when idle.
        QCOMPARE(stroke == QColor("#0a84ff"), targeted);
        // The lookups above would also succeed on a view that paints nothing, so the picture
        // itself is checked too.
        QVERIFY(ViewHarness::drawn(window->grabWindow()) > 0.01);
    }

    void files_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("actions");
        QTest::newRow("one image") << QStringList{"a.png"} << "1 file \u00B7 drag out to use" << true;
        QTest::newRow("three images") << QStringList{"a.png", "b.jpg", "c.png"} << "3 files \u00B7 drag out to use" << true;
        // The header still counts both files. Only the menu is missing, as no action takes an
        // image and an audio file together.
        QTest::newRow("mixed kinds: no Actions") << QStringList{"a.png", "b.mp3"} << "2 files \u00B7 drag out to use" << false;
    }
    void files()
    {
        QFETCH(QStringList, names);
        QList<QUrl> urls;
        for (const QString& name : names)
            urls << file(name);
        m_shelf->add(urls);
        const auto window = ViewHarness::show("Shelf/ShelfView", QSize(656, 230));
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QVERIFY(!ViewHarness::item(root, "shelfDropZone"));
        // QTEST compares with the column of that name in the current data row, which is why header
        // and actions aren't fetched above.
        QTEST(ViewHarness::item(root, "shelfHeader")->property("text").toString(), "header");
        QTEST(ViewHarness::item(root, "shelfActions") != nullptr, "actions");
        QVERIFY(ViewHarness::item(root, "shelfClear"));
        // The tiles keep the order in which the files were added.
        QCOMPARE(ViewHarness::texts(root, "shelfTileName"), names);

        ViewHarness::click(window.get(), ViewHarness::item(root, "shelfClear"));
        QTRY_VERIFY(ViewHarness::item(root, "shelfDropZone"));
        // The view's return to the drop zone isn't enough: the list in the settings has to be
        // empty too, or the files would be back with the next shelf.
        QVERIFY(m_settings->get(Settings::shelfFiles).isEmpty());
    }

    // The Actions menu and a file's own menu show each action's symbol beside its title.
    void menusShowSymbols_data()
    {
        QTest::addColumn<bool>("fileMenu");
        QTest::newRow("Actions menu") << false;
        QTest::newRow("a file's menu") << true;
    }
    void menusShowSymbols()
    {
        QFETCH(bool, fileMenu);
        // Two images, because the Actions button is there only when some action takes all the
        // files.
        m_shelf->add({file("a.png"), file("b.png")});
        const auto window = ViewHarness::show("Shelf/ShelfView", QSize(656, 230));
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        if (fileMenu) {
            QQuickItem* tile = ViewHarness::item(root, "shelfTileName");
            QVERIFY(tile);
            // The mouse event needs window coordinates, so the centre of the file's name is mapped
            // from the item to the scene.
            const QPointF at = tile->mapToScene({tile->width() / 2, tile->height() / 2});
            QTest::mouseClick(window.get(), Qt::RightButton, {}, at.toPoint());
        } else {
            ViewHarness::click(window.get(), ViewHarness::item(root, "shelfActions"));
        }
        // The menu opens some time after the click. The list of symbols is taken only once there
        // are some, or the loop below would check nothing.
        QTRY_VERIFY(!ViewHarness::items(root, "menuItemSymbol").isEmpty());
        const QList<QQuickItem*> symbols = ViewHarness::items(root, "menuItemSymbol");
        for (QQuickItem* symbol : symbols) {
            QVERIFY(!symbol->property("name").toString().isEmpty());
            QTRY_COMPARE(symbol->property("status").toInt(), 1); // Image.Ready: the symbol exists
        }
        // Every action offered carries one; "Show in Files" and "Remove" have none.
        int menuItems = 0;
        // Counts the menu items on screen. A hidden item ends the walk of its branch, so entries
        // of a closed menu don't count. inherits() also accepts types derived from the menu item,
        // and its bool adds 0 or 1.
        const std::function<void(QQuickItem*)> count = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            menuItems += item->inherits("QQuickMenuItem");
            for (QQuickItem* child : item->childItems())
                count(child);
        };
        count(root);
        // A file's menu with five entries has to show three symbols, while in the Actions menu the
        // two numbers are equal.
        QCOMPARE(symbols.size(), menuItems - (fileMenu ? 2 : 0));
    }
};

HALVANE_TEST_GUI_MAIN(TestShelfView)
#include "tst_shelfview.moc"
