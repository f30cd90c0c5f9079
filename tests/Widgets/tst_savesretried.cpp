// A change that couldn't be saved (a full disk) stays in memory and reaches its file once there
// is room again, with no other edit: tried again every few seconds, and once more as the app quits.
// The clipboard's history is checked the same way in tst_clipsavefailure.

#include "SmallDisk.h"

#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Support/SaveRetry.h"
#include "Widgets/LaterStore.h"
#include "Widgets/ShelfStore.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A store and the change made to it: the file it saves to and what the change puts there.
struct SaveCase {
    QString file;
    QByteArray mark;
    std::function<std::shared_ptr<QObject>(Defaults&)> change;
};

} // namespace

Q_DECLARE_METATYPE(SaveCase)

class TestSavesRetried : public QObject {
    Q_OBJECT

private slots:
    void changeLandsOnceThereIsRoom_data()
    {
        QTest::addColumn<SaveCase>("store");
        QTest::addColumn<bool>("byQuit"); // room comes back just before the app quits
        const SaveCase later{LaterStore::file(), "kept on a full disk", [](Defaults& defaults) {
                                 auto store = std::make_shared<LaterStore>(defaults);
                                 store->add(QStringLiteral("kept on a full disk"), QStringLiteral("test"));
                                 return store;
                             }};
        const QString shelved = QCoreApplication::applicationFilePath();
        const SaveCase shelf{Paths::root() + QStringLiteral("/settings.json"), QFile::encodeName(shelved), [shelved](Defaults& defaults) {
                                 auto store = std::make_shared<ShelfStore>(defaults);
                                 store->add({QUrl::fromLocalFile(shelved)});
                                 return store;
                             }};
        for (const bool byQuit : {false, true}) {
            const char* when = byQuit ? "at quit" : "in a while";
            QTest::addRow("later, %s", when) << later << byQuit;
            QTest::addRow("shelf (settings), %s", when) << shelf << byQuit;
        }
    }

    void changeLandsOnceThereIsRoom()
    {
        QFETCH(SaveCase, store);
        QFETCH(bool, byQuit);
        if (!SmallDisk::available())
            QSKIP("No mount namespace here for a small disk.");
        const QString folder = Paths::root();
        QVERIFY(SmallDisk::mount(folder));
        const auto unmount = qScopeGuard([&] { SmallDisk::unmount(folder); });
        Defaults defaults(folder + QStringLiteral("/settings.json"));
        SmallDisk::fill(folder);

        const auto kept = store.change(defaults);
        // The failed save has had its answer: a store tells its retry on its own thread, in a
        // queued call, which has run once a call queued after it has.
        bool answered = false;
        QMetaObject::invokeMethod(
            qApp, [&answered] { answered = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(answered);
        QVERIFY(!fileBytes(store.file).contains(store.mark));
        QVERIFY(QFile::remove(folder + QStringLiteral("/filler")));
        if (byQuit) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
            QVERIFY(fileBytes(store.file).contains(store.mark));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(fileBytes(store.file).contains(store.mark), SaveRetry::IntervalMs * 3);
        }
    }
};

HALVANE_SMALL_DISK_TEST_MAIN(TestSavesRetried, QGuiApplication)
#include "tst_savesretried.moc"
