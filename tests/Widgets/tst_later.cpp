/*
 * Exercises LaterStore, a list of notes and links kept in one JSON file, and LaterTitle, which
 * pulls a title out of page bytes. Tests change the list through a store or write the file
 * directly, then look at the items in memory or on disk. Stores made in the same test share that
 * file, and a change made by one reaches another through checkFile(), through that other store's
 * next add, or through the event loop once start() has run. init() removes the file beforehand, so
 * a test starts from an empty list.
 */
#include "Settle.h"
#include "TestHome.h"

#include "Support/Paths.h"
#include "Widgets/LaterStore.h"
#include "Widgets/LaterTitle.h"
#include "Support/Defaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <thread>

// A one-page web server: every request gets `page`.
class PageServer : public QTcpServer {
public:
    // Page and status are read when a request is answered, so a test can change them between
    // requests.
    QByteArray page;
    QByteArray status = "200 OK";
    explicit PageServer(QByteArray body)
        : page(std::move(body))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(page.size()) + "\r\n\r\n" + page);
                    socket->disconnectFromHost();
                });
            }
        });
        // No port is given, so the system picks a free one, and url() is right only after this
        // call.
        listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/page").arg(serverPort()); }
};

class LaterTest : public QObject {
    Q_OBJECT

    static void writeFile(const QByteArray& bytes)
    {
        // Writes over an existing file instead of replacing it; f's destructor flushes and closes
        // it before the caller goes on.
        QFile f(LaterStore::file());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private slots:
    void init()
    {
        QDir().mkpath(Paths::root());
        QFile::remove(LaterStore::file());
    }

    void tagsAndLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("stripped");
        QTest::addColumn<QString>("link");
        // Tags come back lower-cased and sorted, not in the order typed: #Home #errands gives
        // errands, home.
        QTest::newRow("note with tags") << "buy milk #Home #errands" << QStringList{"errands", "home"} << "buy milk"
                                        << "";
        QTest::newRow("duplicate tags") << "#a1 x #A1" << QStringList{"a1"} << "x"
                                        << "";
        QTest::newRow("one letter is no tag") << "x #a" << QStringList{} << "x #a"
                                              << "";
        QTest::newRow("hash inside a word") << "C#sharp" << QStringList{} << "C#sharp"
                                            << "";
        // The tag ends after 30 characters. Stripping takes the blank, the # and those 30, so the
        // two left over land against the x: "xkk".
        QTest::newRow("long tag cut") << "x #" + QString(32, u'k') << QStringList{QString(30, u'k')} << "xkk"
                                      << "";
        QTest::newRow("unicode tag") << "x #café" << QStringList{"café"} << "x"
                                     << "";
        QTest::newRow("https") << "https://example.com/a?b" << QStringList{} << "https://example.com/a?b"
                               << "https://example.com/a?b";
        // The scheme is added to a bare domain. The tag has to be stripped first, since a domain
        // followed by words is no link.
        QTest::newRow("bare domain") << "example.com/a #read" << QStringList{"read"} << "example.com/a"
                                     << "https://example.com/a";
        QTest::newRow("sub domain") << "Docs.Qt.io" << QStringList{} << "Docs.Qt.io"
                                    << "https://Docs.Qt.io";
        QTest::newRow("ftp") << "ftp://example.com" << QStringList{} << "ftp://example.com"
                             << "";
        QTest::newRow("domain and words") << "example.com is nice" << QStringList{} << "example.com is nice"
                                          << "";
        QTest::newRow("no dot") << "localhost" << QStringList{} << "localhost"
                                << "";
        QTest::newRow("web scheme, empty host") << "https:///a" << QStringList{} << "https:///a"
                                                << "";
        QTest::newRow("web scheme, no authority") << "http:example.com" << QStringList{} << "http:example.com"
                                                  << "";
    }
    void tagsAndLinks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tags);
        QFETCH(QString, stripped);
        QFETCH(QString, link);
        QCOMPARE(LaterStore::tags(text), tags);
        QCOMPARE(LaterStore::stripTags(text), stripped);
        // asURL() gets the stripped text, as the tags would spoil the link. An empty link column
        // means that no URL comes back.
        QCOMPARE(LaterStore::asURL(stripped).value_or(QString()), link);
    }

    void addsNotesAndLinks()
    {
        LaterStore store{Defaults::shared()};
        store.load();
        // Blank text is refused and adds nothing, which the count of 3 further down relies on.
        QVERIFY(!store.add(QStringLiteral("  \n "), QStringLiteral("typed")));

        const auto note = store.add(QStringLiteral("buy milk #Home #errands"), QStringLiteral("typed"));
        QVERIFY(note);
        QCOMPARE(note->kind, LaterItem::Kind::Note);
        QCOMPARE(note->title, QStringLiteral("buy milk"));
        QCOMPARE(note->text, QStringLiteral("buy milk #Home #errands"));
        QCOMPARE(note->tags, (QStringList{"errands", "home"}));

        // The title is made from the first line, cut from 130 to 120 characters.
        const auto longNote = store.add(QString(130, u'x') + QStringLiteral("\nsecond line"), QStringLiteral("cli"));
        QCOMPARE(longNote->title, QString(120, u'x'));

        const auto link = store.add(QStringLiteral("example.com/a #read"), QStringLiteral("drop"));
        QCOMPARE(link->kind, LaterItem::Kind::Link);
        QCOMPARE(link->url, QStringLiteral("https://example.com/a"));
        QCOMPARE(link->title, QStringLiteral("https://example.com/a"));
        QCOMPARE(link->tags, QStringList{"read"});
        QCOMPARE(link->host(), QStringLiteral("example.com"));
        store.togglePin(*link);

        // The URL is already in the list, so that item is updated instead of a second one added.
        // Id, pin and source stay, the given title replaces the old one, and the tags are joined
        // and sorted: read with zed and art gives art, read, zed.
        const LaterItem again = store.addLink(QStringLiteral("https://example.com/a"), QStringLiteral("A page"),
                                              {QStringLiteral("zed"), QStringLiteral("art")}, QStringLiteral("cli"));
        QCOMPARE(again.id, link->id);
        QCOMPARE(again.title, QStringLiteral("A page"));
        QCOMPARE(again.tags, (QStringList{"art", "read", "zed"}));
        QVERIFY(again.pinned);
        QCOMPARE(again.source, QStringLiteral("drop"));
        QCOMPARE(store.items().size(), 3);
        QCOMPARE(store.items().first().id, link->id);
        QCOMPARE(store.tags(), (QStringList{"art", "errands", "home", "read", "zed"}));

        store.remove(*note);
        QCOMPARE(store.items().size(), 2);
    }

    void filtersAndOrders()
    {
        QDateTime now(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
        // The store's clock reads now by reference, so moving the variable moves the time new
        // items get. The steps of 5 ms keep the three items within one second but still in a
        // definite order.
        LaterStore store(Defaults::shared(), [&] { return now; });
        store.load();
        const auto old = store.add(QStringLiteral("old note #work"), QStringLiteral("typed"));
        now = now.addMSecs(5);
        const auto link = store.addLink(QStringLiteral("https://example.com/Guide"), QStringLiteral("Guide"), {},
                                        QStringLiteral("typed"));
        now = now.addMSecs(5);
        const auto fresh = store.add(QStringLiteral("new note #work"), QStringLiteral("typed"));
        // The oldest item is pinned, so pinned-first gives another order than newest-first would.
        store.togglePin(*old);

        const auto all = store.filtered(std::nullopt, std::nullopt, QString());
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].id, old->id); // pinned first
        QCOMPARE(all[1].id, fresh->id);
        QCOMPARE(all[2].id, link.id);

        const auto found = store.filtered(std::nullopt, std::nullopt, QStringLiteral(" \tGUIDE "));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].id, link.id);
        QCOMPARE(store.filtered(QStringLiteral("work"), LaterItem::Kind::Note, QString()).size(), 2);
        // The tag filter does regard case, and tags typed in a note are stored lower-case.
        QCOMPARE(store.filtered(QStringLiteral("Work"), std::nullopt, QString()).size(), 0);
        QCOMPARE(store.filtered(std::nullopt, LaterItem::Kind::Link, QString()).size(), 1);

        // A search made before a change answers from the changed list.
        store.togglePin(link);
        store.remove(*fresh);
        // The letter e is in all three titles, so the item that is missing here is missing because
        // it was removed.
        const auto after = store.filtered(std::nullopt, std::nullopt, QStringLiteral("e"));
        QCOMPARE(after.size(), 2);
        QCOMPARE(after[0].id, link.id); // both pinned: newer first
        QCOMPARE(after[1].id, old->id);
        QCOMPARE(store.filtered(std::nullopt, std::nullopt, QStringLiteral("new note")).size(), 0);
    }

    void fileFormat()
    {
        LaterStore store{Defaults::shared()};
        store.load();
        store.addLink(QStringLiteral("https://example.com/a/b"), QStringLiteral("T"), {QStringLiteral("x")},
                      QStringLiteral("cli"));
        QFile f(LaterStore::file());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.contains("\"url\" : \"https://example.com/a/b\""));
        const QList<QByteArray> keys{"\"id\"", "\"kind\"", "\"title\"", "\"url\"", "\"tags\"", "\"pinned\"", "\"created\"",
                                     "\"source\""};
        // Walks the keys in the order they must have in the file, searching from the last one
        // found. A missing key gives -1 and fails as well; the first can't sit at 0, where the [
        // of the array is.
        qsizetype at = 0;
        for (const QByteArray& key : keys) {
            const qsizetype next = bytes.indexOf(key, at);
            QVERIFY2(next > at, key.constData());
            at = next;
        }
        QVERIFY(!bytes.contains("\"text\""));
        const QJsonObject o = QJsonDocument::fromJson(bytes).array()[0].toObject();
        // Times are written in UTC and in whole seconds; the loader refuses fractions, as a row of
        // skipsBadElements_data() shows.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(o[QStringLiteral("created")].toString())
                    .hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F-]{36}$")).match(o[QStringLiteral("id")].toString()).hasMatch());
        // The mask drops Qt's separate owner bits and leaves user, group and other, so equality
        // also proves that group and others have no access.
        QCOMPARE(QFile::permissions(LaterStore::file()) & 0x0fff, QFile::ReadUser | QFile::WriteUser);
    }

    void skipsBadElements_data()
    {
        QTest::addColumn<QByteArray>("element");
        // Each element is a valid note but for the one thing its row names. A missing text is no
        // fault, as startedStoreFollowsTheFile() loads such a note; a missing tags key is one,
        // even though an empty list is fine.
        QTest::newRow("no tags") << QByteArray(R"({"id":"0B1C2D3E-0000-4000-8000-000000000002","kind":"note","title":"b","pinned":false,"created":"2024-01-02T03:04:05Z"})");
        QTest::newRow("fraction") << QByteArray(R"({"id":"0B1C2D3E-0000-4000-8000-000000000002","kind":"note","title":"b","tags":[],"pinned":false,"created":"2024-01-02T03:04:05.5Z"})");
        QTest::newRow("bad month") << QByteArray(R"({"id":"0B1C2D3E-0000-4000-8000-000000000002","kind":"note","title":"b","tags":[],"pinned":false,"created":"2024-13-02T03:04:05Z"})");
        QTest::newRow("no zone") << QByteArray(R"({"id":"0B1C2D3E-0000-4000-8000-000000000002","kind":"note","title":"b","tags":[],"pinned":false,"created":"2024-01-02T03:04:05"})");
        QTest::newRow("kind") << QByteArray(R"({"id":"0B1C2D3E-0000-4000-8000-000000000002","kind":"idea","title":"b","tags":[],"pinned":false,"created":"2024-01-02T03:04:05Z"})");
    }
    void skipsBadElements()
    {
        QFETCH(QByteArray, element);
        const QByteArray good = R"({"id":"0b1c2d3e-0000-4000-8000-000000000001","kind":"link","title":"a","url":"https://a.io","tags":["x"],"pinned":true,"created":"2024-01-02T03:04:05Z"})";
        writeFile("[" + good + "]");
        LaterStore store{Defaults::shared()};
        store.load();
        QCOMPARE(store.items().size(), 1);
        QCOMPARE(store.items()[0].created, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));

        // A zone offset is read and kept as UTC.
        writeFile("[" + QByteArray(good).replace("03:04:05Z", "05:04:05+02:00") + "]");
        // Without start() the store doesn't follow the file by itself, so the test asks for the
        // look.
        store.checkFile();
        QCOMPARE(store.items()[0].created, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));

        // The bad element is skipped; the good ones around it are read.
        const QByteArray other = QByteArray(good).replace("000000000001", "000000000003").replace("\"a\"", "\"c\"");
        writeFile("[" + good + "," + element + "," + other + "]");
        store.checkFile();
        QCOMPARE(store.items().size(), 2);
        // Title c at index 1 shows that reading went on past the bad element and kept the file's
        // order.
        QCOMPARE(store.items()[1].title, QStringLiteral("c"));
    }

    void picksUpAnotherWritersChanges()
    {
        LaterStore app{Defaults::shared()};
        app.load();
        app.add(QStringLiteral("from the app"), QStringLiteral("typed"));
        QSignalSpy changed(&app, &LaterStore::itemsChanged);

        LaterStore cli{Defaults::shared()}; // another process's store on the same file
        cli.load();
        cli.add(QStringLiteral("from the tool"), QStringLiteral("cli"));
        app.checkFile();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(app.items().size(), 2);

        // A change in the app before its next check still keeps the other writer's item.
        cli.add(QStringLiteral("second from the tool"), QStringLiteral("cli"));
        app.add(QStringLiteral("second from the app"), QStringLiteral("typed"));
        QCOMPARE(app.items().size(), 4);
        // A third store reads the file afresh, which proves that the four items are on disk and
        // not just in the app's memory.
        LaterStore check{Defaults::shared()};
        check.load();
        QCOMPARE(check.items().size(), 4);
    }

    // A started store follows the file by itself: another writer's replace, a write in place,
    // and the file removed and made again (a watch on a file that is gone watches nothing).
    void startedStoreFollowsTheFile()
    {
        LaterStore app{Defaults::shared()};
        app.start();
        LaterStore cli{Defaults::shared()};
        cli.load();
        cli.add(QStringLiteral("from the tool"), QStringLiteral("cli"));
        // QTRY_COMPARE runs the event loop while it waits, and the notice of a changed file
        // arrives through it.
        QTRY_COMPARE(app.items().size(), 1);

        const QByteArray item = R"({"id":"0b1c2d3e-0000-4000-8000-000000000009","kind":"note","title":"in place","tags":[],"pinned":false,"created":"2024-01-02T03:04:05Z"})";
        writeFile("[" + item + "]");
        // value(0) gives a default item while the list is empty, where [0] would be out of range
        // during the polling.
        QTRY_COMPARE(app.items().value(0).title, QStringLiteral("in place"));

        QVERIFY(QFile::remove(LaterStore::file()));
        writeFile("[" + QByteArray(item).replace("in place", "made again") + "]");
        QTRY_COMPARE(app.items().value(0).title, QStringLiteral("made again"));
        // Written once more without a removal, to prove that the newly made file is being watched
        // too and wasn't just read once.
        writeFile("[" + QByteArray(item).replace("in place", "written again") + "]");
        QTRY_COMPARE(app.items().value(0).title, QStringLiteral("written again"));
    }

    void concurrentWritersLoseNothing()
    {
        constexpr int perWriter = 150;
        auto writer = [](const QString& name) {
            // Each thread has a store of its own, so the file is where the writers' items meet.
            LaterStore store{Defaults::shared()};
            store.load();
            for (int i = 0; i < perWriter; ++i)
                store.add(QStringLiteral("%1 %2").arg(name).arg(i), QStringLiteral("cli"));
        };
        std::thread a(writer, QStringLiteral("a"));
        std::thread b(writer, QStringLiteral("b"));
        LaterStore app{Defaults::shared()};
        app.load();
        for (int i = 0; i < perWriter; ++i)
            app.add(QStringLiteral("app %1").arg(i), QStringLiteral("typed"));
        // Both threads must be joined before the count, and before anything that can return early:
        // destroying a joinable std::thread ends the program.
        a.join();
        b.join();
        LaterStore check{Defaults::shared()};
        check.load();
        QCOMPARE(check.items().size(), 3 * perWriter);
    }

    void pageTitles_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        // The tag may be in capitals and have attributes; entities are decoded, and the blanks and
        // line break at the ends are trimmed.
        QTest::newRow("plain") << QByteArray("<html><head><TITLE lang=en> Hello &amp; &#39;you&#39; &quot;x&quot;\n</title>")
                               << "Hello & 'you' \"x\"";
        QTest::newRow("utf-8") << QByteArray("<title>Café</title>") << "Café";
        // A lone E9 byte isn't valid UTF-8, so the bytes are read as Latin-1, where it is é.
        QTest::newRow("latin-1") << QByteArray("<title>Caf\xe9</title>") << "Café";
        QTest::newRow("too long") << "<title>" + QByteArray(301, 'a') + "</title>"
                                  << "";
        QTest::newRow("blank") << QByteArray("<title>   </title>") << "";
        QTest::newRow("beyond the limit") << QByteArray(LaterTitle::MaxBytes, ' ') + "<title>x</title>"
                                          << "";
        // The title element takes 20 bytes, as é is two. With MaxBytes - 21 blanks that makes
        // MaxBytes - 1, so the first byte of the last é falls inside the limit and the second
        // outside. The half character must not make the whole page count as Latin-1, which would
        // turn Café into CafÃ©.
        QTest::newRow("utf-8 cut at the limit")
            << "<title>Café</title>" + QByteArray(LaterTitle::MaxBytes - 21, ' ') + "é"
            << "Café";
    }
    void pageTitles()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QCOMPARE(LaterTitle::extract(body).value_or(QString()), title);
    }

    void fetchesTitlesOfBareLinks()
    {
        PageServer server("<html><title>Served page</title></html>");
        LaterStore store{Defaults::shared()};
        store.start(); // only a started store fetches
        const LaterItem link = store.addLink(server.url(), std::nullopt, {}, QStringLiteral("drop"));
        // With no title given, the address stands in until the page has been fetched. link is a
        // copy, so the fetched title shows up in store.items(), not here.
        QCOMPARE(link.title, server.url());
        QTRY_COMPARE(store.items().first().title, QStringLiteral("Served page"));

        // An answer that arrives after the title changed is dropped.
        server.page = "<title>Late</title>";
        const LaterItem other = store.addLink(server.url() + QStringLiteral("?2"), std::nullopt, {}, QStringLiteral("drop"));
        // No event loop runs between the two adds, and the server answers from this thread's loop,
        // so the title is sure to change before the answer comes.
        store.addLink(other.url.value(), QStringLiteral("Mine"), {}, QStringLiteral("drop"));
        Settle::nothingFollows(300); // what must not come: the late title taken
        QCOMPARE(store.items().first().title, QStringLiteral("Mine"));

        // The status isn't looked at: a page sent with an error still names itself.
        server.page = "<title>Gone page</title>";
        server.status = "404 Not Found";
        store.addLink(server.url() + QStringLiteral("?3"), std::nullopt, {}, QStringLiteral("drop"));
        QTRY_COMPARE(store.items().first().title, QStringLiteral("Gone page"));
    }
};

HALVANE_TEST_MAIN(LaterTest)
#include "tst_later.moc"
