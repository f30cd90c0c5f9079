/*
 * Drives a QuickToolsStore against a fake desktop and a fake notch, and checks its results by what
 * those fakes recorded. QR codes are made and read by the real QrCodes, and currency rates come
 * from a local RateServer. Colour picks and screen captures are answered through the event loop,
 * so the tests wait for the expected state and then give unwanted extra steps time to show up.
 * Tests that need a store call fresh() first, which replaces the store and clears the fakes, while
 * the temporary folder is shared by the whole run.
 */
#include "Settle.h"
#include "TestHome.h"

#include "Widgets/RateServer.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Widgets/Currency.h"
#include "Widgets/QuickToolsServices.h"
#include "Widgets/QuickToolsStore.h"
#include "Widgets/ToolEngines/QrCodes.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFont>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// The desktop as a test stands it up: a clipboard of its own, a capture that writes a prepared
// image (or nothing, as Escape does) and a colour picker that answers what it is told.
class FakeServices final : public QuickToolsServices {
public:
    std::optional<QString> clipboard;
    QImage captured; // null: the user pressed Escape
    QByteArray capturedBytes; // written as they are when set: a file that isn't a picture
    std::optional<QColor> picked;
    std::optional<RegionCapture::Unavailable> unavailable; // nothing on this desktop can read the screen
    int picks = 0;
    QStringList capturePaths;
    QImage clipboardImage;
    QStringList revealed;

    std::optional<QString> clipboardText() const override { return clipboard; }
    void setClipboardText(const QString& text) override { clipboard = text; }
    void setClipboardImage(const QImage& image) override { clipboardImage = image; }
    void reveal(const QString& path) override { revealed << path; }
    void pickColor(QObject* context, std::function<void(std::optional<QColor>, std::optional<RegionCapture::Unavailable>)> done) override
    {
        ++picks;
        // The zero timer makes the answer arrive after this call has returned, as a real picker's
        // would. The members are read when it fires, so a test must not change them until the pick
        // has been answered. If context is destroyed first, the callback is dropped.
        QTimer::singleShot(0, context, [this, done] { done(picked, unavailable); });
    }
    void captureRegion(const QString& path, QObject* context, RegionCapture::Done done) override
    {
        capturePaths << path;
        // The file is complete before done is called. A null image writes no file, which is how a
        // cancelled capture looks to the store; when capturedBytes is set too, it replaces the
        // picture.
        if (!captured.isNull())
            captured.save(path, "PNG");
        if (!capturedBytes.isEmpty()) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(capturedBytes);
        }
        QTimer::singleShot(0, context, [this, done] { done(unavailable); });
    }
    QImage makeQr(const QString& text) const override { return QrCodes::make(text); }
    std::optional<QString> readQr(const QImage& image) const override { return QrCodes::read(image); }
};

// Writes each call down as one string, so a single list comparison checks the calls, their
// arguments and their order.
class FakeNotch final : public QuickToolsNotch {
public:
    QStringList steps;
    void collapse() override { steps << "collapse"; }
    void showTools() override { steps << "tools"; }
    void flash(const QString& icon, const QString& text, const QString& detail, double seconds) override
    {
        // The number is printed in its short form: 2.5 stays 2.5 and 6.0 becomes 6, which is what
        // the expected strings contain.
        steps << QStringLiteral("flash %1 %2 %3 %4").arg(icon, text, detail).arg(seconds);
    }
};

// Draws large black text on white for the text recognition behind grabText() to read. The size is
// set in pixels so that it doesn't depend on the screen's resolution.
QImage textImage(const QString& text)
{
    QImage image(900, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(64);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

} // namespace

class TestQuickTools final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
    FakeServices m_services;
    FakeNotch m_notch;
    // Declared last so that it is destroyed first, before the settings, services and notch it was
    // built with.
    std::unique_ptr<QuickToolsStore> m_store;

    // Gives a test a new store with cleared fakes. With keepSettings the same Defaults object
    // lives on, so a second store can be checked for what the first one left in the settings.
    QuickToolsStore& fresh(bool keepSettings = false)
    {
        // The old store has to go before the Defaults it was given is destroyed below.
        m_store.reset();
        if (!keepSettings) {
            // The object is dropped before its file is removed, so that the new Defaults starts
            // without values from an earlier test.
            m_defaults.reset();
            QFile::remove(m_dir.filePath("settings.json"));
        }
        if (!m_defaults)
            m_defaults = std::make_unique<Defaults>(m_dir.filePath("settings.json"));
        m_services = FakeServices();
        m_notch = FakeNotch();
        m_store = std::make_unique<QuickToolsStore>(*m_defaults, m_services, &m_notch);
        return *m_store;
    }

    // An empty list gives an empty string, for which QFile::exists() is false. Tests therefore
    // wait for a recorded path before they check that the file is gone.
    QString lastCapture() const { return m_services.capturePaths.value(m_services.capturePaths.size() - 1); }

private slots:
    // The expected answers use a comma for grouping and a point for decimals, so the locale is
    // fixed once before the first test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void commit_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("copied"); // empty: nothing happens
        QTest::newRow("a sum") << "2+2"
                               << "4"
                               << "4";
        // The answer is shown grouped, but the copy leaves the comma out so that it can be pasted
        // as a number.
        QTest::newRow("grouping goes") << "1000*1.5"
                                       << "1,500"
                                       << "1500";
        QTest::newRow("a unit stays behind") << "5 km to mi"
                                             << "3.1069 mi"
                                             << "3.1069";
        QTest::newRow("no answer") << "hello"
                                   << ""
                                   << "";
    }

    void commit()
    {
        QFETCH(QString, line);
        QFETCH(QString, copied);
        QuickToolsStore& store = fresh();
        store.setQuery(line);
        store.evaluate();
        QTEST(store.answer(), "answer");
        store.commit();
        // A line without an answer stays in the field with the clipboard and history untouched. A
        // successful commit, checked below, empties both the line and the answer.
        if (copied.isEmpty()) {
            QCOMPARE(m_services.clipboard, std::nullopt);
            QCOMPARE(store.query(), line);
            QVERIFY(store.history().isEmpty());
            return;
        }
        QCOMPARE(m_services.clipboard, copied);
        QCOMPARE(store.status(), "Copied " + copied);
        QCOMPARE(store.history().size(), 1);
        QCOMPARE(store.history().first().input, line);
        QCOMPARE(store.query(), QString());
        QCOMPARE(store.answer(), QString());
    }

    void historyKeepsTheLineAsTypedAndEightEntries()
    {
        QuickToolsStore& store = fresh();
        // Checks the model's signals and indexes on every change, including the ninth commit,
        // where one entry comes in and another drops out.
        QAbstractItemModelTester tester(store.historyModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 1; i <= 9; ++i) {
            store.setQuery(QStringLiteral(" %1+1\t").arg(i));
            store.evaluate();
            store.commit();
        }
        // The newest entry comes first. Nine commits give 10 down to 2, and with eight kept the 2
        // from the first line falls off, leaving 3 at the end. Blanks and the tab stay in the
        // stored input.
        QCOMPARE(store.history().size(), 8);
        QCOMPARE(store.history().first().input, QStringLiteral(" 9+1\t"));
        QCOMPARE(store.history().first().output, QStringLiteral("10"));
        QCOMPARE(store.history().last().output, QStringLiteral("3")); // the first one dropped
        QCOMPARE(QuickToolsStore::bareNumber("1,234.5 mi"), QStringLiteral("1234.5"));
    }

    void copyMessageIsCutAtGraphemes()
    {
        QuickToolsStore& store = fresh();
        // One visible character made of three emoji and two joiners, 8 UTF-16 units in all. A cut
        // by units could fall inside it.
        const QString family = QStringLiteral("👨‍👩‍👧");
        QString text;
        for (int i = 0; i < 30; ++i)
            text += family;
        store.copy(text);
        QCOMPARE(m_services.clipboard, text);
        // The clipboard gets all 30 families, while the message keeps 24 and adds an ellipsis.
        QString expected;
        for (int i = 0; i < 24; ++i)
            expected += family;
        QCOMPARE(store.status(), "Copied " + expected + "…");
        // Exactly 24 characters still fit, so no ellipsis is added.
        store.copy(QStringLiteral("123456789012345678901234"));
        QCOMPARE(store.status(), QStringLiteral("Copied 123456789012345678901234"));
    }

    void eachStatusLastsItsOwnTime()
    {
        QuickToolsStore& store = fresh();
        store.flash("one");
        // The timers themselves are under test: the same words again within the first's life, the
        // status read just after the first one's timer has fired.
        const auto afterFirst = Settle::atTimer<QString>(QuickToolsStore::statusMs, [&] { return store.status(); });
        store.flash("one"); // the same words again: the first expiry must not cut it short
        QTRY_VERIFY_WITH_TIMEOUT(afterFirst->has_value(), QuickToolsStore::statusMs + Settle::limitMs);
        QCOMPARE(**afterFirst, QStringLiteral("one"));
        QTRY_COMPARE_WITH_TIMEOUT(store.status(), QString(), QuickToolsStore::statusMs + Settle::limitMs);
    }

    void evaluatesCurrencyLines()
    {
        RateServer server;
        // At this rate 100 USD is 50 EUR and 2469 USD is 1,234.5 EUR, the second chosen so that
        // the answer has both grouping and a decimal.
        server.body = R"({"rates":{"EUR":0.5}})";
        qputenv("HALVANE_RATES_URL", server.url().toUtf8());
        QuickToolsStore& store = fresh();

        store.setQuery("100 usd to eur");
        store.evaluate();
        QCOMPARE(store.answer(), QStringLiteral("…"));
        QVERIFY(!store.answerCopies());
        store.commit(); // nothing while waiting
        QVERIFY(store.history().isEmpty());
        QTRY_COMPARE(store.answer(), QStringLiteral("50 EUR"));
        QVERIFY(store.answerCopies());
        QTRY_VERIFY(!store.pendingConversion()); // it deleted itself
        store.setQuery("2469 usd to eur ");
        store.evaluate(); // cancelling a conversion already gone is harmless
        QTRY_COMPARE(store.answer(), QStringLiteral("1,234.5 EUR"));
        store.commit(); // the bare number, grouping removed
        QCOMPARE(m_services.clipboard, QStringLiteral("1234.5"));
        QCOMPARE(store.history().first().output, QStringLiteral("1,234.5 EUR"));
        // Emptied so that the check after the failed rate can tell that commit() wrote nothing.
        m_services.clipboard.reset();

        // A changed line cancels the request in flight; its late answer never shows.
        server.stall = true;
        store.setQuery("8 usd to eur");
        store.evaluate();
        // The two conversions above made one request each. Waiting for the third makes sure it has
        // reached the server before the line changes; otherwise there would be nothing in flight
        // to cancel.
        QTRY_COMPARE(server.requests.size(), 3);
        store.setQuery("2+2");
        store.evaluate();
        QCOMPARE(store.answer(), QStringLiteral("4"));
        server.answerStalled();
        Settle::nothingFollows(300); // what must not come: the stalled answer taken
        QCOMPARE(store.answer(), QStringLiteral("4"));

        // A failed rate commits nothing.
        qputenv("HALVANE_RATES_URL", "http://127.0.0.1:1");
        store.setQuery("1 usd to eur");
        store.evaluate();
        QTRY_COMPARE(store.answer(), Currency::unavailable);
        QVERIFY(!store.answerCopies()); // the view offers no copy for it
        store.commit();
        QCOMPARE(m_services.clipboard, std::nullopt);
        // The one entry is the 1,234.5 EUR committed earlier; neither the cancelled line nor the
        // failed one was added.
        QCOMPARE(store.history().size(), 1);
        QCOMPARE(store.answer(), Currency::unavailable);
    }

    void colors()
    {
        QCOMPARE(QuickToolsStore::hex(QColor::fromRgbF(1, 1, 1)), QStringLiteral("#FFFFFF"));
        // Half of 255 is 127.5, which has to come out as 128, hex 80, and not be cut to 7F.
        QCOMPARE(QuickToolsStore::hex(QColor::fromRgbF(0.5, 0, 0.5)), QStringLiteral("#800080"));

        QuickToolsStore& store = fresh();
        for (int i = 0; i < 11; ++i) {
            m_services.picked = QColor(i, 0, 0);
            store.pickColor();
            // Each pick must arrive before the next one starts, because the fake reads the colour
            // only when its timer fires. value(0) gives an empty string while the list is still
            // empty, so the first wait is valid too.
            QTRY_COMPARE(store.colors().value(0), QuickToolsStore::hex(QColor(i, 0, 0)));
            QCOMPARE(store.colors().size(), std::min(i + 1, 10));
        }
        QCOMPARE(store.colors().first(), QStringLiteral("#0A0000"));
        QCOMPARE(store.colors().last(), QStringLiteral("#010000")); // #000000 dropped
        QCOMPARE(m_services.clipboard, QStringLiteral("#0A0000"));
        QCOMPARE(m_notch.steps.first(), QStringLiteral("collapse"));
        QCOMPARE(m_notch.steps.last(), QStringLiteral("flash eyedropper #0A0000 Copied 2.5"));

        // Red 5 is already in the list, so the size stays at 10: the old entry is moved, not added
        // a second time.
        m_services.picked = QColor(5, 0, 0); // a known one moves to the front
        store.pickColor();
        QTRY_COMPARE(store.colors().first(), QStringLiteral("#050000"));
        QCOMPARE(store.colors().size(), 10);
        const QStringList kept = store.colors();

        m_services.picked = std::nullopt; // cancelled
        m_notch.steps.clear();
        store.pickColor();
        Settle::nothingFollows(400); // what must not come: a step after the collapse
        QCOMPARE(m_notch.steps, QStringList({"collapse"}));

        // The new store gets the same settings, so the colours must come back in the same order.
        QuickToolsStore& again = fresh(true);
        QCOMPARE(again.colors(), kept);
    }

    void qrRoundTrip()
    {
        QuickToolsStore& store = fresh();
        const QString text = QStringLiteral("Grüße 👋 https://example.com");
        // The blanks and the line break around the text must not end up in the code.
        m_services.clipboard = "  " + text + "\n";
        store.makeQR();
        QVERIFY(store.hasQr());
        QCOMPARE(store.qrText(), text);
        QCOMPARE(store.qrImage().width() % 12, 0);
        QCOMPARE(QrCodes::read(store.qrImage()), text);
        const QString file = store.qrFile();
        QCOMPARE(file, Paths::tmp() + "/QR code.png");
        QCOMPARE(QrCodes::read(QImage(file)), text);

        // No text: a message, and the old code stays.
        for (const std::optional<QString>& empty : {std::optional<QString>(), std::optional<QString>(" \n\t")}) {
            m_services.clipboard = empty;
            store.makeQR();
            QCOMPARE(store.status(), QStringLiteral("Copy some text or a link first"));
            QCOMPARE(store.qrText(), text);
        }
    }

    void qrFileIsNothingWhenUnwritten()
    {
        QuickToolsStore& store = fresh();
        // No code has been made yet, so there is nothing to write and the path is empty.
        QCOMPARE(store.qrFile(), QString());
        m_services.clipboard = QStringLiteral("new");
        store.makeQR();
        QVERIFY(!store.qrFile().isEmpty());
        // A file where the folder belongs stops every write, also for root.
        QVERIFY(QDir(Paths::tmp()).removeRecursively());
        QFile blocker(Paths::tmp());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(store.qrFile(), QString());
        // The plain file has to go again, since later tests put their captures in a folder at this
        // path.
        QVERIFY(blocker.remove());
    }

    void saveNeverOverwrites()
    {
        QuickToolsStore& store = fresh();
        m_services.clipboard = QStringLiteral("save me");
        store.makeQR();
        const QString folder = m_dir.filePath("Downloads");
        QVERIFY(QDir().mkpath(folder));
        // With the plain name and number 2 taken, the first free name is number 3.
        for (const char* taken : {"QR code.png", "QR code (2).png"}) {
            QFile file(folder + "/" + taken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("mine");
        }
        const QString saved = store.saveQr(folder);
        QCOMPARE(saved, folder + "/QR code (3).png");
        QCOMPARE(QrCodes::read(QImage(saved)), QStringLiteral("save me"));
        // Reading the old file back shows that its contents survived, not just its name.
        QFile mine(folder + "/QR code.png");
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("mine"));

        // A missing folder is not created: the save returns an empty path and the status tells the
        // user.
        QCOMPARE(store.saveQr(m_dir.filePath("missing/folder")), QString());
        QCOMPARE(store.status(), QStringLiteral("Couldn't save the QR code."));
    }

    // The steps column holds the full list of notch calls expected. Each row starts with the
    // collapse, which gets the notch out of the way before the screen is read; an escape ends
    // there.
    void capture_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("scan");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("escape") << QImage() << false << QString() << QStringList({"collapse"});
        QTest::newRow("two words") << textImage("hello world") << false << "hello world"
                                   << QStringList({"collapse", "flash text.viewfinder Text copied 2 words 2.5"});
        QTest::newRow("one word") << textImage("hello") << false << "hello"
                                  << QStringList({"collapse", "flash text.viewfinder Text copied 1 words 2.5"});
        QImage blank(400, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QTest::newRow("no text") << blank << false << QString()
                                 << QStringList({"collapse", "flash text.viewfinder No text found 2.5"});
        // A code that was found brings the tools back, where the scanned text is kept, instead of
        // flashing a message.
        QTest::newRow("a QR code") << QrCodes::make("https://example.com/x") << true << "https://example.com/x"
                                   << QStringList({"collapse", "tools"});
        QTest::newRow("no QR code") << blank << true << QString()
                                    << QStringList({"collapse", "flash qrcode.viewfinder No QR code found 2.5"});
    }

    void capture()
    {
        QFETCH(QImage, image);
        QFETCH(bool, scan);
        QFETCH(QString, clipboard);
        QFETCH(QStringList, steps);
        QuickToolsStore& store = fresh();
        m_services.captured = image;
        scan ? store.scanQR() : store.grabText();
        QTRY_COMPARE(m_services.capturePaths.size(), 1);
        QVERIFY(lastCapture().startsWith(Paths::tmp() + "/halvane-grab-"));
        // Text recognition can take a while, hence the long limit. Waiting for the whole list also
        // means the outcome has been handled before the clipboard is checked.
        QTRY_COMPARE_WITH_TIMEOUT(m_notch.steps, steps, 20000);
        Settle::nothingFollows(100); // what must not come: a further step
        QCOMPARE(m_notch.steps, steps);
        // Recognised text may end in white space, so it is trimmed. An untouched clipboard counts
        // as an empty string here.
        QCOMPARE(m_services.clipboard.value_or(QString()).trimmed(), clipboard);
        QCOMPARE(store.scanned(), scan ? clipboard : QString());
        QVERIFY(!QFile::exists(lastCapture()));
    }

    // Each tool that reads the screen: the user's cancel says nothing, a desktop where nothing can
    // read it says in the notch what to install, and a capture goes on as before.
    void screenOutcomes_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("steps");
        // The notch text expected when neither way of reading the screen is there; it stays for 6
        // seconds instead of 2.5.
        const QString install = QStringLiteral("flash exclamationmark.triangle.fill Can’t capture Install grim and slurp 6");
        // A cancelled row sets nothing on the fakes: their defaults, no colour and a null image,
        // already mean that the user backed out.
        for (const char* tool : {"pick", "grab", "scan"}) {
            QTest::addRow("%s cancelled", tool) << tool << "cancelled" << QString() << QStringList({"collapse"});
            QTest::addRow("%s unavailable", tool) << tool << "unavailable" << QString() << QStringList({"collapse", install});
        }
        QTest::newRow("pick captured") << "pick"
                                       << "captured"
                                       << "#1E90FF"
                                       << QStringList({"collapse", "flash eyedropper #1E90FF Copied 2.5"});
        QTest::newRow("grab captured") << "grab"
                                       << "captured"
                                       << "hello world"
                                       << QStringList({"collapse", "flash text.viewfinder Text copied 2 words 2.5"});
        QTest::newRow("scan captured") << "scan"
                                       << "captured"
                                       << "hello world" << QStringList({"collapse", "tools"});
    }

    void screenOutcomes()
    {
        QFETCH(QString, tool);
        QFETCH(QString, outcome);
        QFETCH(QString, clipboard);
        QFETCH(QStringList, steps);
        QuickToolsStore& store = fresh();
        if (outcome == "unavailable")
            m_services.unavailable = RegionCapture::unavailable(true, true);
        if (outcome == "captured") {
            // 30, 144 and 255 are 1E, 90 and FF in hex, the #1E90FF in the pick row.
            m_services.picked = QColor(30, 144, 255);
            m_services.captured = tool == "scan" ? QrCodes::make("hello world") : textImage("hello world");
        }
        tool == "pick" ? store.pickColor() : tool == "scan" ? store.scanQR()
                                                            : store.grabText();
        // Picks and captures are counted together, so one check fits all three tools and also
        // shows that only one of them was started, once.
        QTRY_COMPARE(m_services.picks + m_services.capturePaths.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_notch.steps, steps, 20000);
        Settle::nothingFollows(100); // what must not come: a further step
        QCOMPARE(m_notch.steps, steps);
        QCOMPARE(m_services.clipboard.value_or(QString()).trimmed(), clipboard);
        // Picking a colour asks for no file, so there is no path to check.
        if (tool != "pick")
            QVERIFY(!QFile::exists(lastCapture()));
    }

    // A capture that can't be read changes nothing and still leaves no file behind.
    void anUnreadableCaptureIsRemoved()
    {
        QuickToolsStore& store = fresh();
        // The file exists but doesn't load as an image, unlike a cancelled capture, which leaves
        // no file at all.
        m_services.capturedBytes = "not a picture";
        store.grabText();
        QTRY_COMPARE(m_services.capturePaths.size(), 1);
        QTRY_VERIFY(!QFile::exists(lastCapture()));
        Settle::nothingFollows(100); // what must not come: a step after the collapse
        QCOMPARE(m_notch.steps, QStringList({"collapse"}));
        QCOMPARE(m_services.clipboard, std::nullopt);
    }

    void webLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("link");
        QTest::newRow("https") << "https://example.com/a?b" << true;
        QTest::newRow("http") << "http://example.com" << true;
        // Starts with the letters http, so a check of the prefix alone would let it through.
        QTest::newRow("httpx") << "httpx://example.com" << false;
        // The scheme is right but there is no host, and a link needs both.
        QTest::newRow("http without host") << "http:example" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("words") << "http is fun" << false;
    }

    void webLinks()
    {
        QFETCH(QString, text);
        QTEST(QuickToolsStore::isWebLink(text), "link");
    }
};

// textImage() draws with QFont and QPainter, and Qt supports drawing text only while a
// QGuiApplication exists.
HALVANE_TEST_GUI_MAIN(TestQuickTools)
#include "tst_quicktools.moc"
