// The Shelf tab's model: its header, the actions offered for all shelf files and for one file
// (never the shelf action), and Clear.
#include "ShelfFiles.h"
#include "TestHome.h"

#include "Actions/FileActions.h"
#include "Support/Defaults.h"
#include "Support/Settings/ShelfSettings.h"
#include "Widgets/ShelfStore.h"
#include "Widgets/ShelfTabModel.h"

#include <QFile>
#include <QTemporaryDir>

class TestShelfTab : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QUrl file(const QString& name) { return shelfFile(m_dir, name); }

private slots:
    void header_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("header");
        QTest::newRow("one") << 1 << "1 file \u00B7 drag out to use";
        QTest::newRow("three") << 3 << "3 files \u00B7 drag out to use";
    }
    void header()
    {
        QFETCH(int, count);
        QTEST(ShelfTabModel::header(count), "header");
    }

    void actions_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("one song") << QStringList{"a.mp3"} << QStringList{"convertAudio", "trimAudio"};
        QTest::newRow("two songs: no trim") << QStringList{"a.mp3", "b.mp3"} << QStringList{"convertAudio"};
        QTest::newRow("mixed kinds: none") << QStringList{"a.mp3", "b.mov"} << QStringList{};
        QTest::newRow("a text file: only the shelf, left out") << QStringList{"a.txt"} << QStringList{};
        QTest::newRow("no files") << QStringList{} << QStringList{};
    }
    void actions()
    {
        QFETCH(QStringList, files);
        QTEST(ShelfTabModel::offered(files), "actions");
    }

    // The header menu offers what fits all files, a tile's menu what fits its own file; either
    // starts a job on its files; Clear empties the shelf and saves it.
    void menusAndClear()
    {
        Defaults settings(m_dir.filePath(QStringLiteral("settings.json")));
        ShelfStore shelf(settings);
        FileActions actions;
        ShelfTabModel model;
        model.setStore(&shelf);
        model.setActions(&actions);
        const QUrl song = file(QStringLiteral("a.mp3"));
        const QUrl film = file(QStringLiteral("b.mov"));
        shelf.add({song, film});
        QCOMPARE(model.header(), "2 files \u00B7 drag out to use");
        QVERIFY(model.allActions().isEmpty());
        QCOMPARE(model.actionsFor(song.toLocalFile()), QStringList({"convertAudio", "trimAudio"}));

        model.run(QStringLiteral("trimAudio"), song.toLocalFile());
        QVERIFY(actions.hasJob());
        QCOMPARE(actions.jobFiles(), QStringList({song.toLocalFile()}));

        model.clear();
        QVERIFY(shelf.files().isEmpty());
        QCOMPARE(settings.get(Settings::shelfFiles), QStringList());
    }
};

HALVANE_TEST_GUI_MAIN(TestShelfTab)
#include "tst_shelftab.moc"
