#include "TestHome.h"

#include "RunBinary.h"
#include "RunningAppFixture.h"
#include "Widgets/LaterStore.h"
#include "Support/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace RunningAppFixture;

namespace {

int modeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// `brask later` on later.json, alone and racing the app's own Later store.
class LaterCommandTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Paths::ensureDirectories();
        QFile::remove(LaterStore::file());
    }

    void addAndList()
    {
        Run run = brask({"later"});
        QCOMPARE(run.out, QStringLiteral("Nothing saved.\n"));
        QCOMPARE(run.status, 0);
        QCOMPARE(brask({"later", "list", "--json"}).out, QStringLiteral("[\n]\n"));

        run = brask({"later", "add", "example.com/a", "#read"});
        QCOMPARE(run.out, QStringLiteral("✓ saved link: https://example.com/a  #read\n"));
        QCOMPARE(run.status, 0);
        // A tag given with hashes and capitals is recorded once, in lower case.
        QCOMPARE(brask({"later", "add", "buy milk #Home", "--tag", "#Errands#"}).out,
                 QStringLiteral("✓ saved note: buy milk  #errands #home\n"));
        // A title for a text that is no link is ignored; for a link it is the title.
        QCOMPARE(brask({"later", "add", "just an idea", "--title", "Ignored"}).out,
                 QStringLiteral("✓ saved note: just an idea\n"));
        QCOMPARE(brask({"later", "add", "https://qt.io/x", "#Docs", "--title", "Qt"}).out,
                 QStringLiteral("✓ saved link: Qt  #docs\n"));

        LaterStore store{Defaults::shared()};
        store.load();
        QCOMPARE(store.items().size(), 4);
        for (const LaterItem& item : store.items())
            QCOMPARE(item.source, QStringLiteral("cli"));
        store.togglePin(store.items().last()); // the first link, pinned: listed first

        run = brask({"later", "ls"});
        QCOMPARE(run.out, QStringLiteral("📌 https://example.com/a  https://example.com/a  #read\n"
                                         "🔗 Qt  https://qt.io/x  #docs\n"
                                         "📝 just an idea\n"
                                         "📝 buy milk  #errands #home\n"));
        QCOMPARE(brask({"later", "list", "MILK "}).out, QStringLiteral("📝 buy milk  #errands #home\n"));
        // The tag is compared exactly as typed.
        QCOMPARE(brask({"later", "list", "--tag", "Home"}).out, QStringLiteral("Nothing saved.\n"));
        QCOMPARE(brask({"later", "list", "--tag", "home"}).out, QStringLiteral("📝 buy milk  #errands #home\n"));

        const QJsonArray listed = QJsonDocument::fromJson(brask({"later", "list", "--tag", "home", "--json"}).out.toUtf8()).array();
        QCOMPARE(listed.size(), 1);
        const QJsonObject note = listed.first().toObject();
        QCOMPARE(note.keys(), (QStringList{"created", "id", "kind", "pinned", "tags", "text", "title", "url"}));
        QVERIFY(note.value("url").isNull());
        QCOMPARE(note.value("text").toString(), QStringLiteral("buy milk #Home #Errands"));
        QCOMPARE(note.value("tags").toArray(), (QJsonArray{"errands", "home"}));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(note.value("id").toString())
                    .hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(note.value("created").toString())
                    .hasMatch());
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        QTest::newRow("add without text") << QStringList{"add"} << 2
                                          << "brask: Usage: brask later add \"a note, idea or link #tag\" [--title T] [--tag t]\n";
        QTest::newRow("blank text") << QStringList{"add", " ", "\n"} << 1 << "";
        QTest::newRow("unknown sub-command") << QStringList{"find", "x"} << 2
                                             << "brask: Usage: brask later add \"…\" | brask later list [--tag t] [--json]\n";
    }
    void refusals()
    {
        QFETCH(QStringList, words);
        QFETCH(int, status);
        QFETCH(QString, err);
        const Run run = brask(QStringList{"later"} + words);
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.status, status);
        QVERIFY(!QFile::exists(LaterStore::file()));
    }

    // "✓ saved" only when later.json was written.
    void unwritableFileIsReported()
    {
        // A link into a folder that isn't there: nothing can be written where it points.
        QVERIFY(QFile::link(TestHome::path() + QStringLiteral("/gone/later.json"), LaterStore::file()));
        const Run run = brask({"later", "add", "a note"});
        QFile::remove(LaterStore::file());
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, "brask: Couldn't save " + LaterStore::file() + ": No such file or directory.\n");
        QCOMPARE(run.status, 1);
    }

    // Dates whose offset moves them past year 9999 or before year 1 are clamped on reading, so
    // the list survives being written back and read again: every note is kept.
    void outOfRangeDatesKeepEveryNote()
    {
        const QByteArray note = R"({"id":"0B1C2D3E-0000-4000-8000-00000000000%1","kind":"note","title":"note %1","tags":[],"pinned":false,"created":"%2"})";
        QFile f(LaterStore::file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[" + QByteArray(note).replace("%1", "1").replace("%2", "9999-12-31T23:30:00-01:00") + ","
                + QByteArray(note).replace("%1", "2").replace("%2", "0001-01-01T00:30:00+01:00") + ","
                + QByteArray(note).replace("%1", "3").replace("%2", "2024-01-02T03:04:05Z") + "]");
        f.close();

        QCOMPARE(brask({"later", "add", "first"}).status, 0);
        const Run run = brask({"later", "add", "second"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);

        const QJsonArray listed = QJsonDocument::fromJson(brask({"later", "list", "--json"}).out.toUtf8()).array();
        QStringList titles, created;
        for (const QJsonValue& item : listed) {
            titles << item["title"].toString();
            created << item["created"].toString();
        }
        titles.sort();
        QCOMPARE(titles, (QStringList{"first", "note 1", "note 2", "note 3", "second"}));
        QVERIFY(created.contains("9999-12-31T23:59:59Z"));
        QVERIFY(created.contains("0001-01-01T00:00:00Z"));
        QVERIFY(created.contains("2024-01-02T03:04:05Z"));
    }

    // A later.json that can't be read is copied aside before the new list replaces it, and the
    // tool says where the copy is; listing alone changes nothing.
    // A file cut off, or one that can't be read at all (a folder in its place, as root can read
    // any plain file): either is kept aside before a new one is started, never written over.
    void unreadableFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("broken");
        QTest::addColumn<bool>("folder"); // a folder holding `broken` as notes.txt
        const QByteArray cut = "[{\"id\":\"0B1C2D3E-0000-4000-8000-000000000001\",\"kind\":\"note\",\"title\":\"cut of";
        QTest::newRow("cut off") << cut << false;
        QTest::newRow("a folder in its place") << QByteArray("the user's own notes") << true;
    }
    void unreadableFileIsKeptAside()
    {
        QFETCH(QByteArray, broken);
        QFETCH(bool, folder);
        const QDir root(QFileInfo(LaterStore::file()).absolutePath());
        for (const QString& old : root.entryList({"later.json.unreadable-*"}))
            QFile::remove(root.filePath(old)) || QDir(root.filePath(old)).removeRecursively();
        QFile f(folder ? LaterStore::file() + QStringLiteral("/notes.txt") : LaterStore::file());
        QVERIFY(!folder || root.mkdir(QStringLiteral("later.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(broken);
        f.close();

        QCOMPARE(brask({"later", "list"}).out, QStringLiteral("Nothing saved.\n"));
        QVERIFY(root.entryList({"later.json.unreadable-*"}).isEmpty());

        const Run run = brask({"later", "add", "a new note"});
        QCOMPARE(run.status, 0);
        const QStringList copies = root.entryList({"later.json.unreadable-*"});
        QCOMPARE(copies.size(), 1);
        QCOMPARE(*AtomicFile::read(root.filePath(copies.first()) + (folder ? "/notes.txt" : "")), broken);
        // The last line says where the copy is (the lines before it are the log's).
        QVERIFY2(run.err.endsWith("\nbrask: later.json couldn't be read; it is kept as " + root.filePath(copies.first())
                                  + " and a new one was started.\n"),
                 qPrintable(run.err));
        QCOMPARE(run.out, QStringLiteral("✓ saved note: a new note\n"));
        QCOMPARE(brask({"later", "add", "another"}).err, QString()); // told once
        QCOMPARE(root.entryList({"later.json.unreadable-*"}).size(), 1);
        QCOMPARE(brask({"later", "list"}).out.count(QStringLiteral("\n")), 2); // both notes are there
    }

    // An element the tool can't read costs only itself, and isn't lost either: before the list is
    // written without it, it is kept aside exactly as the file held it, and one line says where.
    void unreadableElementIsKeptAside()
    {
        const QDir root(QFileInfo(LaterStore::file()).absolutePath());
        for (const QString& old : root.entryList({"later.json.unreadable-*"}))
            QFile::remove(root.filePath(old)) || QDir(root.filePath(old)).removeRecursively();
        // Of a kind a later release may write, spaced as the user's editor left it.
        const QByteArray unknown = "{ \"id\": \"0B1C2D3E-0000-4000-8000-000000000002\",\n      \"kind\": \"video\", \"title\": \"a [talk], \\\"quoted\\\"\",\n"
                                   "      \"tags\": [], \"pinned\": false, \"created\": \"2024-01-02T03:04:05Z\" }";
        const QByteArray good = R"({"id":"0B1C2D3E-0000-4000-8000-000000000001","kind":"note","title":"kept","tags":[],"pinned":false,"created":"2024-01-02T03:04:05Z"})";
        QFile f(LaterStore::file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[\n  " + good + ",\n  " + unknown + "\n]\n");
        f.close();

        QCOMPARE(brask({"later", "list"}).out, QStringLiteral("📝 kept\n"));
        QVERIFY(root.entryList({"later.json.unreadable-*"}).isEmpty()); // a reading writes nothing

        const Run run = brask({"later", "add", "a new note"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("✓ saved note: a new note\n"));
        const QStringList copies = root.entryList({"later.json.unreadable-*"});
        QCOMPARE(copies.size(), 1);
        const QByteArray kept = *AtomicFile::read(root.filePath(copies.first()));
        QCOMPARE(kept, "[\n" + unknown + "\n]\n");
        QCOMPARE(run.err.count(QStringLiteral("kept as")), 1);
        QVERIFY2(run.err.endsWith("Halvane: later.json: 1 element that can't be read is kept as " + root.filePath(copies.first()) + "\n"),
                 qPrintable(run.err));

        QStringList titles;
        for (const QJsonValue& item : QJsonDocument::fromJson(*AtomicFile::read(LaterStore::file())).array())
            titles << item["title"].toString();
        QCOMPARE(titles, (QStringList{"a new note", "kept"}));
        QCOMPARE(brask({"later", "add", "another"}).err, QString()); // kept once
        QCOMPARE(root.entryList({"later.json.unreadable-*"}).size(), 1);
    }

    // With ~/.halvane a file, the one thing wrong is said once, naming it: later.json is neither
    // unreadable nor anything to keep aside, as it can't be there at all.
    void dataFolderThatIsAFile()
    {
        QTemporaryDir home;
        QFile file(home.path() + "/.halvane");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
        file.close();
        const BinaryRun run = runBinary({"brask", "later", "add", "a note"}, home.path());
        QCOMPARE(QString::fromUtf8(run.err), "brask: Couldn't save " + home.path() + "/.halvane/later.json: " + home.path() + "/.halvane is a file, not a folder.\n");
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.status, 1);
        QCOMPARE(*AtomicFile::read(home.path() + "/.halvane"), QByteArray("not a folder"));
    }

    // A later.json the user made read-only keeps its bytes and its mode, and the tool says why.
    void readOnlyFileIsLeftAlone()
    {
        QCOMPARE(brask({"later", "add", "first"}).status, 0);
        QVERIFY(QFile::setPermissions(LaterStore::file(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = *AtomicFile::read(LaterStore::file());
        const Run run = brask({"later", "add", "second"});
        QCOMPARE(run.err, "brask: Couldn't save " + LaterStore::file() + ": the file is read-only.\n");
        QCOMPARE(run.status, 1);
        QCOMPARE(*AtomicFile::read(LaterStore::file()), before);
        QCOMPARE(modeOf(LaterStore::file()), 0444);
        QFile::setPermissions(LaterStore::file(), QFile::ReadOwner | QFile::WriteOwner);
    }

    // later.json kept elsewhere (a synced folder) behind a link: the link stays, the target
    // gets the items and keeps its mode.
    void linkedFileIsWrittenThrough()
    {
        const QString synced = TestHome::path() + QStringLiteral("/synced/later.json");
        QVERIFY(QDir().mkpath(QFileInfo(synced).absolutePath()));
        QFile::remove(synced);
        QVERIFY(QFile::link(synced, LaterStore::file()));
        QCOMPARE(brask({"later", "add", "first"}).status, 0);
        QCOMPARE(::chmod(QFile::encodeName(synced).constData(), 0640), 0);
        QCOMPARE(brask({"later", "add", "second"}).status, 0);

        QVERIFY(QFileInfo(LaterStore::file()).isSymLink());
        QCOMPARE(QFileInfo(LaterStore::file()).symLinkTarget(), synced);
        QCOMPARE(modeOf(synced), 0640);
        LaterStore store{Defaults::shared()};
        store.load();
        QCOMPARE(store.items().size(), 2);
        QFile::remove(LaterStore::file());
    }

    // A link planted where the lock file goes is never followed: nothing is made where it
    // points, and the lock still works.
    void plantedLockLinkIsNotFollowed()
    {
        const QString outside = TestHome::path() + QStringLiteral("/elsewhere/lock");
        QFile::remove(outside);
        QVERIFY(QDir().mkpath(QFileInfo(outside).absolutePath()));
        QFile::remove(LaterFile::lockPath());
        QVERIFY(QFile::link(outside, LaterFile::lockPath()));
        QCOMPARE(brask({"later", "add", "a note"}).status, 0);
        QVERIFY(!QFileInfo::exists(outside));
        const QFileInfo lock(LaterFile::lockPath());
        QVERIFY(!lock.isSymLink());
        QVERIFY(lock.isFile());
    }

    // The app's store adds items while `brask later add` runs in a loop: nobody's item is lost.
    void racingTheAppLosesNothing()
    {
        constexpr int rounds = 40;
        LaterStore app{Defaults::shared()};
        app.start();
        QProcess loop;
        QStringList script;
        for (int i = 0; i < rounds; ++i)
            script << QStringLiteral("\"$0\" brask later add \"from the tool %1\" >/dev/null || exit 1").arg(i);
        loop.start(QStringLiteral("/bin/sh"), {"-c", script.join(u'\n'), TestPaths::binary()});
        QSignalSpy finished(&loop, &QProcess::finished);
        int added = 0;
        while (finished.isEmpty()) {
            app.add(QStringLiteral("from the app %1").arg(added++), QStringLiteral("typed"));
            QTest::qWait(2);
        }
        QCOMPARE(loop.exitCode(), 0);
        QVERIFY(added > 1);

        LaterStore check{Defaults::shared()};
        check.load();
        QCOMPARE(check.items().size(), rounds + added);
        app.checkFile(); // the app's 2-second check shows everything too
        QCOMPARE(app.items().size(), rounds + added);
    }
};

HALVANE_TEST_MAIN(LaterCommandTest)
#include "tst_later_command.moc"
