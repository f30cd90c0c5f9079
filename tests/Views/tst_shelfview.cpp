// The Shelf tab off screen: the drop zone empty and targeted, the header and tiles with files,
// and the Actions menu only for files that some action takes together.
#include "Actions/FileActions.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"
#include "Widgets/ShelfStore.h"

#include <QFile>
#include <QQuickView>
#include <QTemporaryDir>

class TestShelfView : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_settings;
    std::unique_ptr<ShelfStore> m_shelf;
    FileActions m_actions;
    NotchModel m_model;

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
        m_settings = std::make_unique<Defaults>(m_dir.filePath(QUuid::createUuid().toString() + ".json"));
        m_shelf = std::make_unique<ShelfStore>(*m_settings);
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
        const auto window = ViewHarness::show("Shelf/ShelfView", QSize(656, 230), {{"targeted", targeted}});
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QVERIFY(ViewHarness::item(root, "shelfDropZone"));
        QCOMPARE(ViewHarness::item(root, "shelfEmptyDetail")->property("text").toString(), "Drag them out to any app.");
        const QColor stroke = ViewHarness::item(root, "shelfDashes")->property("stroke").value<QColor>();
        QCOMPARE(stroke == QColor("#0a84ff"), targeted);
        QVERIFY(ViewHarness::drawn(window->grabWindow()) > 0.01);
    }

    void files_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("actions");
        QTest::newRow("one image") << QStringList{"a.png"} << "1 file \u00B7 drag out to use" << true;
        QTest::newRow("three images") << QStringList{"a.png", "b.jpg", "c.png"} << "3 files \u00B7 drag out to use" << true;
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
        QTEST(ViewHarness::item(root, "shelfHeader")->property("text").toString(), "header");
        QTEST(ViewHarness::item(root, "shelfActions") != nullptr, "actions");
        QVERIFY(ViewHarness::item(root, "shelfClear"));
        QCOMPARE(ViewHarness::texts(root, "shelfTileName"), names);

        ViewHarness::click(window.get(), ViewHarness::item(root, "shelfClear"));
        QTRY_VERIFY(ViewHarness::item(root, "shelfDropZone"));
        QVERIFY(m_settings->stringList(m_shelf->key).isEmpty());
    }
};

HALVANE_TEST_GUI_MAIN(TestShelfView)
#include "tst_shelfview.moc"
