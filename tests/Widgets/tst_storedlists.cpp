#include "TestHome.h"

#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/LaterStore.h"
#include "Widgets/ShelfStore.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

// Every store that keeps a list on disk, started as the app starts it: one bad element costs
// only itself, and a file that can't be read is copied aside before a new one replaces it; so is
// a bad element of the lists the stores keep in files of their own, before the file is written
// without it.
class StoredListsTest : public QObject {
    Q_OBJECT

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static QStringList asides(const QString& path)
    {
        const QFileInfo info(path);
        return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files);
    }

    static ino_t inodeOf(const QString& path)
    {
        struct stat st { };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }

    static QString settingsPath() { return TestHome::path() + QStringLiteral("/shelf/settings.json"); }

    static QString fileOf(const QString& store)
    {
        if (store == QLatin1String("later"))
            return LaterStore::file();
        if (store == QLatin1String("clipboard"))
            return Paths::clipboard();
        return settingsPath();
    }

    // Starts the store on the file as it is, returns how many elements it holds, then makes one
    // change (which saves) and returns how many it holds after.
    static std::pair<qsizetype, qsizetype> startAndChange(const QString& store, const QString& shelfFile)
    {
        if (store == QLatin1String("later")) {
            LaterStore later{Defaults::shared()};
            later.start();
            const qsizetype before = later.items().size();
            later.add(QStringLiteral("after"), QStringLiteral("typed"));
            return {before, later.items().size()};
        }
        if (store == QLatin1String("clipboard")) {
            ClipboardStore clipboard{Defaults::shared()};
            clipboard.start();
            const qsizetype before = clipboard.items().size();
            QGuiApplication::clipboard()->setText(QStringLiteral("after"));
            clipboard.poll();
            clipboard.waitForSaved();
            return {before, clipboard.items().size()};
        }
        Defaults settings(settingsPath());
        ShelfStore shelf(settings);
        shelf.start();
        const qsizetype before = shelf.files().size();
        shelf.add({QUrl::fromLocalFile(shelfFile)});
        return {before, shelf.files().size()};
    }

private slots:
    void init()
    {
        Paths::ensureDirectories();
        for (const char* store : {"later", "clipboard", "shelf"}) {
            const QString path = fileOf(QString::fromLatin1(store));
            QFile::remove(path) || QDir(path).removeRecursively();
            const QDir folder(QFileInfo(path).absolutePath());
            for (const QString& aside : folder.entryList({QFileInfo(path).fileName() + QStringLiteral(".unreadable-*")}))
                QFile::remove(folder.filePath(aside)) || QDir(folder.filePath(aside)).removeRecursively();
        }
    }

    void badElementsAndUnreadableFiles_data()
    {
        const QByteArray note = R"({"id":"0B1C2D3E-0000-4000-8000-00000000000%1","kind":"note","title":"n","tags":[],"pinned":false,"created":"2024-01-02T03:04:05Z"})";
        const QByteArray clip = R"({"id":"0B1C2D3E-0000-4000-8000-00000000000%1","text":"c%1","date":1})";
        const QString a = TestHome::path() + QStringLiteral("/a.txt"), b = TestHome::path() + QStringLiteral("/b.txt");

        QTest::addColumn<QString>("store");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("kept"); // elements read from the file
        QTest::addColumn<QByteArray>("aside"); // what is copied aside before the save; empty: nothing
        const auto only = [](const QByteArray& element) { return "[\n" + element + "\n]\n"; };

        QTest::newRow("later: an element without tags")
            << "later"
            << "[" + QByteArray(note).replace("%1", "1") + R"(,{"id":"0B1C2D3E-0000-4000-8000-000000000002","kind":"note"},)"
                + QByteArray(note).replace("%1", "3") + "]"
            << 2 << only(R"({"id":"0B1C2D3E-0000-4000-8000-000000000002","kind":"note"})");
        QTest::newRow("later: a date the writer can't write") << "later"
                                                              << "[" + QByteArray(note).replace("%1", "1").replace("2024-01-02T03:04:05Z", "9999-12-31T23:30:00-01:00") + "]"
                                                              << 1 << QByteArray();
        QTest::newRow("later: cut off") << "later"
                                        << "[" + QByteArray(note).replace("%1", "1").left(40) << 0 << "[" + QByteArray(note).replace("%1", "1").left(40);
        QTest::newRow("later: not a list") << "later" << QByteArray(R"({"items":[]})") << 0 << QByteArray(R"({"items":[]})");
        QTest::newRow("clipboard: an element without a date")
            << "clipboard"
            << "[" + QByteArray(clip).replace("%1", "1") + R"(,{"id":"0B1C2D3E-0000-4000-8000-000000000002","text":"x"},)"
                + QByteArray(clip).replace("%1", "3") + "]"
            << 2 << only(R"({"id":"0B1C2D3E-0000-4000-8000-000000000002","text":"x"})");
        QTest::newRow("clipboard: dates past any calendar")
            << "clipboard"
            << "[" + QByteArray(clip).replace("%1", "1").replace("\"date\":1", "\"date\":1e300") + ","
                + QByteArray(clip).replace("%1", "2").replace("\"date\":1", "\"date\":-9223371500000000") + "]"
            << 2 << QByteArray();
        QTest::newRow("clipboard: cut off") << "clipboard" << QByteArray("[{\"id\":\"0B1C2D3E-") << 0 << QByteArray("[{\"id\":\"0B1C2D3E-");
        QTest::newRow("shelf: an element that isn't a path")
            << "shelf" << QJsonDocument(QJsonObject{{"shelfFiles", QJsonArray{a, 5, b}}}).toJson() << 2 << QByteArray();
        QTest::newRow("shelf: settings cut off") << "shelf" << QByteArray(R"({"shelfFiles":[)") << 0 << QByteArray(R"({"shelfFiles":[)");
    }
    void badElementsAndUnreadableFiles()
    {
        QFETCH(QString, store);
        QFETCH(QByteArray, contents);
        QFETCH(int, kept);
        QFETCH(QByteArray, aside);
        for (const char* name : {"/a.txt", "/b.txt", "/c.txt"})
            writeFile(TestHome::path() + QLatin1String(name), "x");
        const QString path = fileOf(store);
        writeFile(path, contents);

        const auto [before, after] = startAndChange(store, TestHome::path() + QStringLiteral("/c.txt"));
        QCOMPARE(before, kept);
        QCOMPARE(after, kept + 1);

        const QStringList copies = asides(path);
        QCOMPARE(copies.size(), aside.isEmpty() ? 0 : 1);
        if (!aside.isEmpty()) {
            QFile copy(QFileInfo(path).absolutePath() + u'/' + copies.first());
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), aside); // byte for byte
            QCOMPARE(copy.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions()); // private
        }
        // Whatever was read, and the change, are on disk and read back whole.
        QCOMPARE(startAndChange(store, TestHome::path() + QStringLiteral("/c.txt")).first, kept + 1);
        QCOMPARE(asides(path).size(), aside.isEmpty() ? 0 : 1); // told once: no second copy
    }

    // A file that is there but can't be opened or read at all is no empty list either. Root reads
    // any plain file, so a folder stands in the file's place here (reads of it fail, as they do for
    // a file without read permission or on a failing disk): it is moved aside whole, once, and the
    // store starts a new file beside it.
    void fileThatCantBeReadIsKeptAside_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("later") << "later";
        QTest::newRow("clipboard") << "clipboard";
        QTest::newRow("shelf (settings)") << "shelf";
    }
    void fileThatCantBeReadIsKeptAside()
    {
        QFETCH(QString, store);
        writeFile(TestHome::path() + QStringLiteral("/c.txt"), "x");
        const QString path = fileOf(store);
        writeFile(path + QStringLiteral("/kept.txt"), "the user's");

        const auto [before, after] = startAndChange(store, TestHome::path() + QStringLiteral("/c.txt"));
        QCOMPARE(before, 0);
        QCOMPARE(after, 1);

        const QFileInfo info(path);
        const QStringList moved = QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".unreadable-*")}, QDir::Dirs);
        QCOMPARE(moved.size(), 1);
        QFile kept(info.absolutePath() + u'/' + moved.first() + QStringLiteral("/kept.txt"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the user's"));
        QVERIFY(QFileInfo(path).isFile());
        // The change is on disk and reads back, and nothing more is moved aside.
        QCOMPARE(startAndChange(store, TestHome::path() + QStringLiteral("/c.txt")).first, 1);
        QCOMPARE(QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".unreadable-*")}, QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    }

    // A file far larger than its store ever writes (1 GB here, sparse, behind a head that starts
    // the store's kind of JSON) isn't read at all: it is renamed aside as it is, nothing is
    // copied, the store starts empty and its next change is saved in a new file.
    void farTooLargeFileIsSetAside_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("later") << "later" << QByteArray("[{\"id\":\"");
        QTest::newRow("clipboard") << "clipboard" << QByteArray("[{\"text\":\"");
        QTest::newRow("shelf (settings)") << "shelf" << QByteArray("{\"shelfFiles\":[\"");
    }
    void farTooLargeFileIsSetAside()
    {
        QFETCH(QString, store);
        QFETCH(QByteArray, head);
        writeFile(TestHome::path() + QStringLiteral("/c.txt"), "x");
        const QString path = fileOf(store);
        writeFile(path, head);
        constexpr qint64 size = 1'000'000'000;
        QVERIFY(QFile::resize(path, size));
        const ino_t inode = inodeOf(path);

        const auto [before, after] = startAndChange(store, TestHome::path() + QStringLiteral("/c.txt"));
        QCOMPARE(before, 0);
        QCOMPARE(after, 1);
        const QStringList moved = asides(path);
        QCOMPARE(moved.size(), 1);
        const QFileInfo aside(QFileInfo(path).absolutePath() + u'/' + moved.first());
        QCOMPARE(inodeOf(aside.filePath()), inode); // the same file, renamed
        QCOMPARE(aside.size(), size);
        QVERIFY(QFileInfo(path).size() < 100'000);
        QCOMPARE(startAndChange(store, TestHome::path() + QStringLiteral("/c.txt")).first, 1);
    }
};

HALVANE_TEST_GUI_MAIN(StoredListsTest)
#include "tst_storedlists.moc"
