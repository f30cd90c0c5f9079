// Saves cut short by a kill leave hidden temporaries beside the files they were replacing. Each
// store, as the app starts it, removes its own that are over a minute old, and nothing else:
// not a save in progress, not another file's temporaries, not a user's file.

#include "TestHome.h"

#include "Platform/Calendar/Calendars.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Support/WorkPool.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/LaterStore.h"
#include "Widgets/RemindersStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void make(const QString& path, bool old)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\"half\": ");
    QVERIFY(f.flush());
    if (old)
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
}

QStringList hidden(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestStaleTemporaries : public QObject {
    Q_OBJECT

private slots:
    void eachStoreClearsItsOwnOnStart_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file"); // the store's own file in that folder
        const QString home = TestHome::path();
        QTest::newRow("settings") << "settings" << home + "/.config/halvane"
                                  << "settings.json";
        QTest::newRow("clipboard") << "clipboard" << QFileInfo(Paths::clipboard()).absolutePath()
                                   << QFileInfo(Paths::clipboard()).fileName();
        QTest::newRow("later") << "later" << QFileInfo(LaterStore::file()).absolutePath()
                               << QFileInfo(LaterStore::file()).fileName();
        QTest::newRow("reminders") << "reminders" << home + "/calendars/errands"
                                   << "buy-milk.ics";
    }

    void eachStoreClearsItsOwnOnStart()
    {
        QFETCH(QString, store);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QDir(folder).removeRecursively();
        const QString stale = '.' + file + ".Ab12Cd.tmp", staleFixed = '.' + file + ".tmp";
        const QStringList kept{
            '.' + file + ".Zy98Xw.tmp", // a save in progress
            ".neighbour.txt.Ab12Cd.tmp", // another file's, however old
            file + ".tmp", // not hidden: the user's
            '.' + file + ".Ab12.tmp", // not a temporary's shape
        };
        make(folder + '/' + stale, true);
        make(folder + '/' + staleFixed, true);
        make(folder + '/' + kept[0], false);
        for (const QString& name : kept.mid(1))
            make(folder + '/' + name, true);

        std::unique_ptr<QObject> started;
        if (store == "settings") {
            started = std::make_unique<Defaults>(folder + '/' + file);
        } else if (store == "clipboard") {
            auto clipboard = std::make_unique<ClipboardStore>(Defaults::shared(), [] { return std::optional<QString>(); });
            clipboard->start();
            started = std::move(clipboard);
        } else if (store == "later") {
            auto later = std::make_unique<LaterStore>(Defaults::shared(), LaterStore::Clock());
            later->start();
            started = std::move(later);
        } else {
            QVERIFY(Calendars::create(TestHome::path() + "/calendars", "errands", "Errands"));
            auto reminders = std::make_unique<RemindersStore>(TestHome::path() + "/calendars");
            reminders->start();
            started = std::move(reminders);
        }

        const QStringList left = hidden(folder);
        QVERIFY2(!left.contains(stale) && !left.contains(staleFixed), qPrintable(left.join(", ")));
        for (const QString& name : kept)
            QVERIFY2(left.contains(name), qPrintable(name));
    }

    // A store's background load may still be running: let it end before the process does.
    void cleanupTestCase() { WorkPool::shared()->waitForDone(); }
};

HALVANE_TEST_GUI_MAIN(TestStaleTemporaries)
#include "tst_staletemporaries.moc"
