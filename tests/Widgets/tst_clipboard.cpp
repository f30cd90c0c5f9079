/*
 * Drives ClipboardStore from outside: a test puts something on Qt's clipboard or hands it over
 * through a fake desktop service, lets the store take it, then compares the entries in memory and
 * the JSON file at Paths::clipboard(). The usual order is start(), copy, poll(), since what lies
 * on the clipboard at start is not recorded. The tests share that one file and one clipboard, so
 * both are reset before each of them. Anything that reads the file, a second store included, first
 * waits for the save to finish.
 */
#include "TestHome.h"

#include "Platform/ClipboardService.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Widgets/ClipboardStore.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

// A desktop's clipboard as the test sets it up: what it offers, the copies it hands over and the
// texts the store put on it.
class FakeClipboard final : public ClipboardService {
public:
    // The tests set these two flags before they build a store on the fake, so the store finds them
    // settled from the start.
    bool handsOver = false;
    bool announces = false;
    QStringList set; // each text given to setText(), "+primary" where it went there too
    // Stays empty until setTextWanted() is called; hand() then lets each text through. A later
    // call replaces the earlier filter.
    std::function<bool(const QStringList&, const QByteArray&)> wanted;

    bool handsOverCopies() const override { return handsOver; }
    bool announcesChanges() const override { return announces; }
    bool seesOtherCopies() const override { return true; }
    void setTextWanted(std::function<bool(const QStringList&, const QByteArray&)> w) override { wanted = std::move(w); }
    void setText(const QString& text, bool primaryToo) override
    {
        // Only noted down, never put on Qt's clipboard, so a test can tell which of the two ways a
        // copy-back took.
        set << text + (primaryToo ? QStringLiteral("+primary") : QString());
    }
    // Another application copied: the text is read only where it is wanted, as a desktop does.
    void hand(const QString& text, const QStringList& formats = {QStringLiteral("text/plain")})
    {
        // The signal goes out even when the filter refuses, with the formats but an empty text.
        // The filter gets an empty byte array as its second argument, so here it can decide by the
        // formats alone.
        emit copied(Copy{formats, {}, !wanted || wanted(formats, {}) ? text : QString()});
    }
};

class ClipboardTest : public QObject {
    Q_OBJECT

    static void copyText(const QString& text, const QMap<QString, QByteArray>& extra = {})
    {
        // The clipboard takes ownership of the object in setMimeData(), so each call needs a new
        // one and nothing here deletes it.
        auto* data = new QMimeData;
        data->setText(text);
        // Extra formats are offered beside the text in the same copy, which is how a test marks a
        // text as concealed or hinted.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            data->setData(it.key(), it.value());
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    }

    // The file once `store`'s changes reached it.
    static QByteArray fileBytes(ClipboardStore& store)
    {
        store.waitForSaved();
        QFile f(Paths::clipboard());
        // A missing file gives an empty array, which differs from the "[]" of a saved empty
        // history, so a save that never happened can't pass for one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // Qt Test calls this before each test function and each data row. The directory must exist
    // because some tests write the history file themselves before any store does, and opening a
    // file doesn't create its directory.
    void init()
    {
        QDir().mkpath(Paths::root());
        QFile::remove(Paths::clipboard());
        QGuiApplication::clipboard()->clear();
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::newRow("short colour") << "#ABC"
                                      << "color";
        // Blanks around the text don't count when its kind is chosen, though the history itself
        // keeps them.
        QTest::newRow("long colour, blanks") << "  #a1B2c3\n"
                                             << "color";
        QTest::newRow("four digits") << "#abcd"
                                     << "text";
        QTest::newRow("not hex") << "#ggg"
                                 << "text";
        QTest::newRow("https") << "https://example.com/a?b=1"
                               << "link";
        // The link has to be the whole text; one word after it makes it plain text.
        QTest::newRow("link then word") << "https://example.com more"
                                        << "text";
        QTest::newRow("upper-case scheme") << "HTTPS://example.com"
                                           << "text";
        QTest::newRow("ftp") << "ftp://example.com"
                             << "text";
        QTest::newRow("git") << "git status"
                             << "code";
        QTest::newRow("npm") << "npm install"
                             << "code";
        QTest::newRow("kubectl") << "kubectl get pods"
                                 << "code";
        QTest::newRow("prompt") << "$ ls -la"
                                << "code";
        // A semicolon points to code only when there is a second line: the same two statements on
        // one line, further down, are text.
        QTest::newRow("two lines with ;") << "a = 1;\nb = 2"
                                          << "code";
        QTest::newRow("two lines with braces") << "if x {\n}"
                                               << "code";
        QTest::newRow("two lines indented") << "def f():\n  return 1"
                                            << "code";
        QTest::newRow("one line with ;") << "a = 1; b = 2"
                                         << "text";
        // Starting with the letters "git" is not enough; this guards against a bare prefix match
        // for the commands above.
        QTest::newRow("gitter") << "gitter chat"
                                << "text";
        QTest::newRow("prose") << "hello world"
                               << "text";
    }
    void kinds()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QCOMPARE(rawKind(clipKind(text)), kind);
    }

    void recordsCopiesNewestFirstAndSavesThem()
    {
        copyText(QStringLiteral("there before start"));
        // The function stands in for looking up the application in front; its result ends up in
        // each entry's app field.
        ClipboardStore store(Defaults::shared(), [] { return std::optional<QString>(QStringLiteral("Terminal")); });
        store.start();
        store.poll();
        QVERIFY(store.items().isEmpty()); // whatever was there at start is not recorded

        copyText(QStringLiteral("https://example.com/x"));
        store.poll();
        copyText(QStringLiteral(" word"));
        store.poll();
        copyText(QStringLiteral("word"));
        store.poll();
        QCOMPARE(store.items().size(), 3); // surrounding blanks make a different entry
        QCOMPARE(store.items().first().text, QStringLiteral("word"));
        QCOMPARE(store.items().first().app, QStringLiteral("Terminal"));

        // The link was copied first of the three, so it is the last entry. Copying it again must
        // move it to the front under a new id instead of adding a fourth entry.
        const QUuid oldId = store.items().last().id;
        copyText(QStringLiteral("https://example.com/x"));
        store.poll();
        QCOMPARE(store.items().size(), 3);
        QCOMPARE(store.items().first().text, QStringLiteral("https://example.com/x"));
        QVERIFY(store.items().first().id != oldId);

        const QByteArray bytes = fileBytes(store);
        // Compared as raw bytes because parsing would hide what is being checked: the key order
        // id, text, date and the escaped slashes. QJsonDocument would write sorted keys and plain
        // slashes.
        QVERIFY(bytes.startsWith("[{\"id\":\""));
        QVERIFY(bytes.contains("\"text\":\"https:\\/\\/example.com\\/x\",\"date\":"));
        // The mask drops Qt's separate owner bits and keeps those for user, group and others, so
        // the comparison also proves that group and others have no access.
        QCOMPARE(QFile::permissions(Paths::clipboard()) & 0x0fff, QFile::ReadUser | QFile::WriteUser);

        store.waitForSaved();
        // A second store reads the file just written; its entries must equal those still in
        // memory.
        ClipboardStore reloaded{Defaults::shared()};
        reloaded.start();
        QCOMPARE(reloaded.items(), store.items());
    }

    void skipsWhatShouldNotBeKept_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("value");
        // In this row and the next three the value is empty: the format's mere presence must keep
        // the copy out. The KDE hint is judged by its value instead.
        QTest::newRow("concealed") << "org.nspasteboard.ConcealedType" << QByteArray();
        QTest::newRow("transient") << "org.nspasteboard.TransientType" << QByteArray();
        QTest::newRow("auto-generated") << "org.nspasteboard.AutoGeneratedType" << QByteArray();
        QTest::newRow("password manager") << "com.agilebits.onepassword" << QByteArray();
        QTest::newRow("kde secret hint") << "x-kde-passwordManagerHint" << QByteArray("secret");
    }
    void skipsWhatShouldNotBeKept()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, value);
        ClipboardStore store{Defaults::shared()};
        store.start();
        copyText(QStringLiteral("hunter2"), {{format, value}});
        store.poll();
        // A text of nothing but blanks, and below it an image without text, must leave no entry
        // either.
        copyText(QStringLiteral(" \n\t "));
        store.poll();
        auto* image = new QMimeData;
        image->setImageData(QImage(2, 2, QImage::Format_RGB32));
        QGuiApplication::clipboard()->setMimeData(image);
        store.poll();
        QVERIFY(store.items().isEmpty());

        // The same hint with another value is recorded. This also shows that the store was working
        // all along, so the empty list above comes from skipping.
        copyText(QStringLiteral("kept"), {{QStringLiteral("x-kde-passwordManagerHint"), "public"}});
        store.poll();
        QCOMPARE(store.items().size(), 1);
    }

    void capsLengthAndCount()
    {
        ClipboardStore store{Defaults::shared()};
        store.start();
        // Both texts are 5,001 characters long and differ only in the last one, which the cut to
        // 5,000 removes.
        const QString long1 = QString(5000, u'a') + u'b';
        const QString long2 = QString(5000, u'a') + u'c';
        copyText(long1);
        store.poll();
        copyText(long2); // the same once cut: a duplicate
        store.poll();
        QCOMPARE(store.items().size(), 1);
        QCOMPARE(store.items().first().text, QString(5000, u'a'));

        // With the long text there are 52 different entries in all. The history ends at "copy 1",
        // so the long text and "copy 0" have dropped off the old end and 50 remain.
        for (int i = 0; i < 51; ++i) {
            copyText(QStringLiteral("copy %1").arg(i));
            store.poll();
        }
        QCOMPARE(store.items().size(), ClipboardStore::Limit);
        QCOMPARE(store.items().first().text, QStringLiteral("copy 50"));
        QCOMPARE(store.items().last().text, QStringLiteral("copy 1"));
    }

    void canonicallyEqualTextsAreOneEntry()
    {
        ClipboardStore store{Defaults::shared()};
        store.start();
        // The two spellings of é, one code point here and e plus a combining accent below, are
        // canonically equal but differ as QStrings. That difference lets the last check tell which
        // spelling was kept.
        copyText(QStringLiteral("caf\u00e9"));
        store.poll();
        copyText(QStringLiteral("cafe\u0301"));
        store.poll();
        QCOMPARE(store.items().size(), 1);
        QCOMPARE(store.items().first().text, QStringLiteral("cafe\u0301")); // kept as copied
    }

    void copyBackKeepsTheEntry()
    {
        ClipboardStore store{Defaults::shared()};
        store.start();
        copyText(QStringLiteral("first"));
        store.poll();
        copyText(QStringLiteral("second"));
        store.poll();
        // Taken by value, because copy() reorders the list and the old id and date are needed
        // afterwards.
        const ClipItem first = store.items().last();
        store.copy(first);
        // The store's own copy-back is now on the clipboard. This poll must not take it for a new
        // copy, which would give the entry a new id.
        store.poll();
        QCOMPARE(store.items().size(), 2);
        QCOMPARE(store.items().first().id, first.id);
        // Not strictly later, since both stamps can fall within the same millisecond.
        QVERIFY(store.items().first().date >= first.date);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first"));

        // This item may still carry the date from before the copy-back, and the entry must be
        // found all the same.
        store.remove(first);
        QCOMPARE(store.items().size(), 1);
        store.clear();
        QVERIFY(store.items().isEmpty());
        QCOMPARE(fileBytes(store), QByteArray("[]"));
    }

    // A copy and a copy-back are stamped with the store's clock, and the file keeps the stamp.
    void stampsCopiesWithItsClock()
    {
        QDateTime now(QDate(2024, 3, 9), QTime(14, 30), Qt::UTC);
        // The clock captures the variable by reference, so changing it moves the store's time
        // without any waiting. The empty second argument leaves out the application lookup.
        ClipboardStore store(Defaults::shared(), {}, [&now] { return now; });
        store.start();
        copyText(QStringLiteral("first"));
        store.poll();
        QCOMPARE(store.items().first().date, now);

        now = now.addSecs(90);
        store.copy(store.items().first());
        QCOMPARE(store.items().first().date, now);

        store.waitForSaved();
        ClipboardStore reloaded{Defaults::shared()};
        reloaded.start();
        QCOMPARE(reloaded.items().first().date, now);
    }

    void fileFormat()
    {
        // Dates are seconds since 2001-01-01; an entry without "app" stays without it.
        QFile f(Paths::clipboard());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The input differs from what the store writes: other key orders, a lower-case id and an
        // unknown key. All of it must load.
        f.write(R"([{"date":0.5,"text":"a\/b","id":"0B1C2D3E-0000-4000-8000-000000000001","extra":1},)"
                R"({"id":"0b1c2d3e-0000-4000-8000-000000000002","text":"c","date":-1,"app":"Files"}])");
        f.close();
        ClipboardStore store{Defaults::shared()};
        store.start();
        QCOMPARE(store.items().size(), 2);
        QCOMPARE(store.items()[0].text, QStringLiteral("a/b"));
        // A date of 0.5 is half a second after the start of 2001 in UTC, hence the 500
        // milliseconds; the second entry's -1 lies before that point.
        QCOMPARE(store.items()[0].date, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 500), Qt::UTC));
        QVERIFY(!store.items()[0].app);
        QCOMPARE(store.items()[1].app, QStringLiteral("Files"));
        // Removing one entry forces a rewrite, which shows the store's own form for the other:
        // fixed key order, upper-case id without braces, no "extra" and no "app".
        store.remove(store.items()[1]);
        QCOMPARE(fileBytes(store),
                 QByteArray(R"([{"id":"0B1C2D3E-0000-4000-8000-000000000001","text":"a\/b","date":0.5}])"));
    }

    // Beside the running application a render follows the history but leaves its file alone.
    void aLookOnlyStoreNeverWritesTheHistory()
    {
        const QByteArray before = R"([{"id":"0B1C2D3E-0000-4000-8000-000000000001","text":"kept","date":1}])";
        QFile f(Paths::clipboard());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
        f.close();
        ClipboardStore store{Defaults::shared()};
        // Set before start(), so that the store is look-only from its first reading of the file.
        store.setLookOnly(true);
        store.start();
        QCOMPARE(store.items().size(), 1);
        copyText(QStringLiteral("new"));
        store.poll();
        QCOMPARE(store.items().size(), 2);
        // Removing and clearing change only the list in memory. Together with the new copy they
        // cover each kind of change a save could follow, and the file must still match byte for
        // byte.
        store.remove(store.items().last());
        store.clear();
        QCOMPARE(fileBytes(store), before);
    }

    // Where the desktop hands over every copy, the history follows those alone and its copy-backs
    // go to the desktop; a look-only store leaves that to the application and looks for itself.
    void followsTheCopiesTheDesktopHandsOver()
    {
        FakeClipboard desktop;
        desktop.handsOver = true;
        ClipboardStore store(Defaults::shared(), desktop);
        store.start();
        desktop.hand(QStringLiteral("handed over"));
        desktop.hand(QStringLiteral("a password"), {QStringLiteral("text/plain"), QStringLiteral("org.nspasteboard.ConcealedType")});
        // This reaches Qt's clipboard but not the fake desktop, so even an explicit poll() must
        // not record it.
        copyText(QStringLiteral("seen by Qt only"));
        store.poll();
        QCOMPARE(store.items().size(), 1);
        QCOMPARE(store.items().first().text, QStringLiteral("handed over"));

        // The item was never in the history, and the flag asks for the primary selection as well,
        // which the fake notes as "+primary".
        store.copy(ClipItem{QUuid::createUuid(), QStringLiteral("back"), QDateTime::currentDateTimeUtc(), {}}, true);
        QCOMPARE(desktop.set, QStringList{QStringLiteral("back+primary")});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("seen by Qt only"));

        // The next store loads the same file, so the first one's save has to be finished.
        store.waitForSaved();
        ClipboardStore looking(Defaults::shared(), desktop);
        looking.setLookOnly(true);
        looking.start();
        desktop.hand(QStringLiteral("for the application"));
        copyText(QStringLiteral("looked at"));
        looking.poll();
        QCOMPARE(looking.items().first().text, QStringLiteral("looked at"));
        // Checking the first entry alone would miss a handed-over text recorded further down.
        for (const ClipItem& item : looking.items())
            QVERIFY(item.text != QStringLiteral("for the application"));
    }

    // Without hand-overs a copy is taken without anyone calling poll(): at once where the
    // clipboard's changes are announced, else by the store's own timer.
    void withoutHandOversItLooksByItself_data()
    {
        QTest::addColumn<bool>("announces");
        QTest::newRow("changes announced") << true;
        QTest::newRow("nothing announced") << false;
    }
    void withoutHandOversItLooksByItself()
    {
        QFETCH(bool, announces);
        FakeClipboard desktop;
        desktop.announces = announces;
        ClipboardStore store(Defaults::shared(), desktop);
        store.start();
        copyText(QStringLiteral("copied elsewhere"));
        // The waiting macro runs the event loop, which timers and change signals need. value(0)
        // gives a default entry while the list is empty, where first() would not be allowed. Ten
        // polling periods leave room for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(store.items().value(0).text, QStringLiteral("copied elsewhere"),
                                  10 * ClipboardStore::PollMs);
        store.copy(store.items().first());
        // With no hand-overs the service's setText() must stay unused for a copy-back, even though
        // a service was given.
        QVERIFY(desktop.set.isEmpty());
    }

    // An element the store can't read (here one with no date) costs only itself, and isn't lost
    // either: before the history is written without it, it is kept aside exactly as the file
    // held it.
    void oneBadElementCostsOnlyItself()
    {
        // init() deletes only the history file. Copies set aside by an earlier run would upset the
        // count below.
        const QDir root(Paths::root());
        for (const QString& old : root.entryList({"clipboard.json.unreadable-*"}))
            QFile::remove(root.filePath(old));
        // The text holds a comma, brackets and escaped quotes, so cutting the element out of the
        // file by those characters without regard to strings would break it.
        const QByteArray bad = "{\"id\":\"0B1C2D3E-0000-4000-8000-000000000002\",\"text\":\"b, [\\\"c\\\"]\"}";
        QFile f(Paths::clipboard());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"([{"id":"0B1C2D3E-0000-4000-8000-000000000001","text":"a","date":1}, )" + bad + "]");
        f.close();
        ClipboardStore store{Defaults::shared()};
        store.start();
        QCOMPARE(store.items().size(), 1);
        copyText(QStringLiteral("new"));
        store.poll();
        // Parsed this time, because only the entries and their order matter: the new copy, then
        // the readable old one, with the bad element gone.
        const QJsonArray saved = QJsonDocument::fromJson(fileBytes(store)).array();
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved[0].toObject()[QStringLiteral("text")].toString(), QStringLiteral("new"));
        QCOMPARE(saved[1].toObject()[QStringLiteral("text")].toString(), QStringLiteral("a"));
        const QStringList kept = root.entryList({"clipboard.json.unreadable-*"});
        QCOMPARE(kept.size(), 1);
        QFile aside(root.filePath(kept.first()));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The element comes back byte for byte, wrapped in an array of its own so that the file is
        // valid JSON.
        QCOMPARE(aside.readAll(), "[\n" + bad + "\n]\n");

        // Kept once: the next change writes no second copy.
        copyText(QStringLiteral("newer"));
        store.poll();
        // Three entries prove that the file really was written again, which gives the unchanged
        // count of files set aside its meaning.
        QCOMPARE(QJsonDocument::fromJson(fileBytes(store)).array().size(), 3);
        QCOMPARE(root.entryList({"clipboard.json.unreadable-*"}).size(), 1);
    }
};

// QGuiApplication::clipboard() needs a GUI application object, so this test uses the GUI form of
// the main macro.
HALVANE_TEST_GUI_MAIN(ClipboardTest)
#include "tst_clipboard.moc"
