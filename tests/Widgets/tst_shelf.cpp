#include "ShelfFiles.h"
#include "TestHome.h"

#include "Support/Defaults.h"
#include "Support/Settings/ShelfSettings.h"
#include "Widgets/ShelfStore.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

class ShelfTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QUrl file(const QString& name) { return shelfFile(m_dir, name); }

private slots:
    void addRemoveAndSave()
    {
        Defaults settings(m_dir.filePath(QStringLiteral("settings.json")));
        ShelfStore shelf(settings);
        shelf.start();
        QVERIFY(shelf.files().isEmpty());

        const QUrl a = file(QStringLiteral("a.png"));
        const QUrl b = file(QStringLiteral("b.pdf"));
        QSignalSpy changed(&shelf, &ShelfStore::filesChanged);
        shelf.add({a, QUrl(QStringLiteral("https://example.com/x.png")), b, a});
        QCOMPARE(shelf.files(), (QList<QUrl>{a, b}));
        shelf.add({b});
        QCOMPARE(shelf.files().size(), 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(settings.get(Settings::shelfFiles), (QStringList{a.toLocalFile(), b.toLocalFile()}));

        shelf.remove(a);
        QCOMPARE(settings.get(Settings::shelfFiles), QStringList{b.toLocalFile()});

        // Setting the list doesn't save it; Clear then saves.
        shelf.setFiles({});
        QCOMPARE(settings.get(Settings::shelfFiles).size(), 1);
        shelf.save();
        QVERIFY(settings.get(Settings::shelfFiles).isEmpty());
    }

    void startDropsMissingFilesButKeepsTheSetting()
    {
        Defaults settings(m_dir.filePath(QStringLiteral("settings2.json")));
        const QUrl kept = file(QStringLiteral("kept.txt"));
        const QUrl gone = file(QStringLiteral("gone.txt"));
        settings.setValue(QStringLiteral("shelfFiles"), QStringList{gone.toLocalFile(), kept.toLocalFile()});
        QFile::remove(gone.toLocalFile());

        ShelfStore shelf(settings);
        shelf.start();
        QCOMPARE(shelf.files(), QList<QUrl>{kept});
        QCOMPARE(settings.get(Settings::shelfFiles).size(), 2); // until the next save
        shelf.add({});
        QCOMPARE(settings.get(Settings::shelfFiles), QStringList{kept.toLocalFile()});
    }
};

HALVANE_TEST_MAIN(ShelfTest)
#include "tst_shelf.moc"
