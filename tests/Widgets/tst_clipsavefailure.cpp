// The clipboard history on a full disk, as the user copies: the first copy that can't be saved
// tells the user why, once; the copies after it say nothing more until a save lands again, and a
// disk that fills up again is told again.

#include "Settle.h"
#include "SmallDisk.h"

#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Widgets/ClipboardStore.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>

class TestClipSaveFailure : public QObject {
    Q_OBJECT

    static void copy(ClipboardStore& store, const QString& text)
    {
        auto* data = new QMimeData;
        data->setText(text);
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        store.poll();
        store.waitForSaved();
    }

    static QByteArray fileBytes()
    {
        QFile f(Paths::clipboard());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void fullDiskIsToldOnce()
    {
        if (!SmallDisk::available())
            QSKIP("No mount namespace here for a small disk.");
        const QString folder = QFileInfo(Paths::clipboard()).absolutePath();
        QVERIFY(SmallDisk::mount(folder));
        const auto unmount = qScopeGuard([&] { SmallDisk::unmount(folder); });
        ClipboardStore store{Defaults::shared()};
        QSignalSpy told(&store, &ClipboardStore::notice);
        store.start();
        copy(store, QStringLiteral("saved"));
        QTRY_VERIFY(fileBytes().contains("saved"));

        SmallDisk::fill(folder);
        copy(store, QStringLiteral("first on a full disk"));
        QTRY_COMPARE(told.count(), 1);
        QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("Couldn't save clipboard.json: the disk is full."));
        for (const char* text : {"second", "third"})
            copy(store, QString::fromLatin1(text));
        Settle::nothingFollows(100); // what must not come: a second message for the saves that failed too
        QCOMPARE(told.count(), 1);
        QVERIFY(!fileBytes().contains("third"));

        // Room again: the next copy saves the whole history, and a full disk later is told again.
        QVERIFY(QFile::remove(folder + QStringLiteral("/filler")));
        copy(store, QStringLiteral("room again"));
        QTRY_VERIFY(fileBytes().contains("room again"));
        QVERIFY(fileBytes().contains("third"));
        QCOMPARE(told.count(), 1);
        SmallDisk::fill(folder);
        copy(store, QStringLiteral("full again"));
        QTRY_COMPARE(told.count(), 2);
    }

    // Copies made while the disk is full are saved once there is room again, without waiting
    // for another copy.
    void savedWhenRoomComesBack()
    {
        if (!SmallDisk::available())
            QSKIP("No mount namespace here for a small disk.");
        const QString folder = QFileInfo(Paths::clipboard()).absolutePath();
        QVERIFY(SmallDisk::mount(folder));
        const auto unmount = qScopeGuard([&] { SmallDisk::unmount(folder); });
        ClipboardStore store{Defaults::shared()};
        store.start();
        SmallDisk::fill(folder);
        copy(store, QStringLiteral("copied on a full disk"));
        copy(store, QStringLiteral("the last one on it"));
        QVERIFY(!fileBytes().contains("the last one on it"));
        QVERIFY(QFile::remove(folder + QStringLiteral("/filler")));
        QTRY_VERIFY_WITH_TIMEOUT(fileBytes().contains("the last one on it"), SaveRetry::IntervalMs * 3);
        QVERIFY(fileBytes().contains("copied on a full disk"));
    }
};

HALVANE_SMALL_DISK_TEST_MAIN(TestClipSaveFailure, QGuiApplication)
#include "tst_clipsavefailure.moc"
