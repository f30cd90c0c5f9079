/*
 * Checks the QML of the Focus and Quick Tools tabs over real FocusStore and QuickToolsStore
 * objects, with fakes standing in for the time, the clipboard and the screen capture behind them.
 * Each test calls make(), which tears down the previous view, engine and stores and builds new
 * ones over a settings file of their own. The test then drives the stores directly or acts on
 * items of the view, which it finds by objectName, and compares what both sides show. Tests that
 * need layout, a popup or real key and mouse events also put the view into a shown window.
 */
#include "QmlWarnings.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Notch/SymbolImageProvider.h"
#include "Support/Defaults.h"
#include "Support/Settings/ToolSettings.h"
#include "TestHome.h"
#include "Views/OffscreenRenderer.h"
#include "Views/Tools/QrImageProvider.h"
#include "Views/ViewSingletons.h"
#include "Widgets/FocusStore.h"
#include "Widgets/NoiseOutput.h"
#include "Widgets/QuickToolsServices.h"
#include "Widgets/QuickToolsStore.h"
#include "Widgets/ToolEngines/QrCodes.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// The time stands still unless a test moves it, so a run of any length can be measured without
// waiting for it.
class FakeFocusSystem final : public FocusSystem {
public:
    // A fixed instant in UTC, so no result depends on the day, the time zone or a change to summer
    // time.
    QDateTime clock = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    QDateTime now() const override { return clock; }
    QStringList scripts() const override { return {}; }
    void runScript(const QString&) override { }
    void chime() override { }
};

class FakeTools final : public QuickToolsServices {
public:
    // Holds nullopt until a test or a copy sets it, which stands for a clipboard without text.
    std::optional<QString> clipboard;
    // The picture the next captureRegion() delivers; a test sets it before it starts a scan.
    QImage captured;
    std::optional<QString> clipboardText() const override { return clipboard; }
    void setClipboardText(const QString& text) override { clipboard = text; }
    void setClipboardImage(const QImage&) override { }
    void reveal(const QString&) override { }
    void pickColor(QObject*, std::function<void(std::optional<QColor>, std::optional<RegionCapture::Unavailable>)>) override { }
    // Plays a capture that works: the picture is in the file before done runs, and nullopt says
    // that nothing made the capture unavailable.
    void captureRegion(const QString& path, QObject* context, RegionCapture::Done done) override
    {
        captured.save(path, "PNG");
        // The answer comes from the event loop, after captureRegion() has returned, so tests have
        // to wait for its effect. If the context object is destroyed first, done isn't called.
        QTimer::singleShot(0, context, [done] { done(std::nullopt); });
    }
    QImage makeQr(const QString& text) const override { return QrCodes::make(text); }
    std::optional<QString> readQr(const QImage& image) const override { return QrCodes::read(image); }
};

// Waits for the window's next frame: the items' polish, their layout, is done before it is drawn.
bool nextFrame(QQuickWindow& window)
{
    // The spy exists before the update is asked for, so the frame's signal can't be missed.
    // Without a frame within 5 seconds the result is false.
    QSignalSpy drawn(&window, &QQuickWindow::afterRendering);
    window.update();
    return drawn.wait(5000);
}

} // namespace

// The Focus and Quick Tools tabs created as items over stores of the test, for the texts and
// states they show.
class ToolViewsTest final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The order of these members matters, because they are destroyed in reverse: the view goes
    // first, then its engine, then the stores, and only after them the fakes and the settings the
    // stores were given by reference.
    std::unique_ptr<Defaults> m_defaults;
    // Built once over the shared defaults and kept through all the tests, unlike the stores, which
    // make() builds anew.
    NotchModel m_model{Defaults::shared()};
    FakeFocusSystem m_system;
    SilentNoiseOutput m_output;
    FakeTools m_tools;
    std::unique_ptr<FocusStore> m_focus;
    std::unique_ptr<QuickToolsStore> m_quick;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_view;

    // Builds a tab by its view name and returns its root item, or nullptr when the QML can't be
    // loaded. The item belongs to m_view and lives until the next make(), so a test mustn't keep
    // it beyond that. Values in stored are the settings the stores find when they start.
    QQuickItem* make(const QString& view, const QVariantMap& stored = {})
    {
        // Users go before what they use: the view before its engine, the engine before the stores
        // its image provider and singletons point to, and the stores before the settings replaced
        // below.
        m_view.reset();
        m_engine.reset();
        m_quick.reset();
        m_focus.reset();
        // A new file name on each call keeps the settings of one test, or one data row, from
        // reaching the next.
        m_defaults = std::make_unique<Defaults>(m_dir.filePath(QUuid::createUuid().toString() + ".json"));
        // Written before the stores are constructed, so that values a store reads only at its
        // start are there in time.
        for (auto it = stored.begin(); it != stored.end(); ++it)
            m_defaults->setValue(it.key(), it.value());
        // Assigned in place: the fakes return to their first state while their addresses, which
        // the stores refer to, stay the same.
        m_system = FakeFocusSystem();
        m_tools = FakeTools();
        m_focus = std::make_unique<FocusStore>(*m_defaults, m_system, m_output);
        m_quick = std::make_unique<QuickToolsStore>(*m_defaults, m_tools, nullptr);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of image providers, so these plain new calls need no matching
        // delete.
        m_engine->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        m_engine->addImageProvider(QrImageProvider::name, new QrImageProvider(*m_quick));
        ViewSingletons::provide(*m_engine, &m_model);
        ViewSingletons::provide(*m_engine, m_focus.get());
        ViewSingletons::provide(*m_engine, m_quick.get());
        QQmlComponent component(m_engine.get(), OffscreenRenderer::view(view));
        if (component.isError()) {
            qWarning() << component.errors();
            return nullptr;
        }
        // Width and height are set before the bindings are first completed, so the tab never
        // starts out at size zero. The created object doesn't depend on the local component and
        // outlives it.
        m_view.reset(component.createWithInitialProperties({{"width", 656}, {"height", 300}}));
        if (!m_view)
            qWarning() << component.errors();
        return qobject_cast<QQuickItem*>(m_view.get());
    }

    // Searches depth first through the visual children, which include the items a Repeater made.
    // The root itself isn't tested, and of several items with one name the first found is
    // returned, such as the first of the history rows.
    static QQuickItem* named(QQuickItem* root, const QString& name)
    {
        for (QQuickItem* child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = named(child, name))
                return found;
        }
        return nullptr;
    }

    // isVisible() also counts hidden ancestors, so an item inside a hidden card isn't shown. A
    // name that isn't found gives false as well, which lets a test expect the absence of an item
    // that was never created.
    static bool shown(QQuickItem* root, const QString& name)
    {
        QQuickItem* item = named(root, name);
        return item && item->isVisible();
    }

    // A missing item gives a text such as "<missing clock>", so the comparison fails with the name
    // in its message instead of following a null pointer.
    static QString textOf(QQuickItem* root, const QString& name)
    {
        QQuickItem* item = named(root, name);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }

    // Invokes the item's clicked signal directly, so it needs no window, layout or mouse position.
    // A check that fails here returns only from this helper; the calling test goes on to its next
    // line.
    static void click(QQuickItem* root, const QString& name)
    {
        QQuickItem* item = named(root, name);
        QVERIFY2(item, qPrintable(name));
        QVERIFY(QMetaObject::invokeMethod(item, "clicked"));
    }

private slots:
    // Qt Test calls this before each test function, and again before each row of a data-driven
    // one.
    void init() { QmlWarnings::failTest(); }

    void clockTexts_data()
    {
        QTest::addColumn<bool>("stopwatch");
        QTest::addColumn<double>("run");
        QTest::addColumn<int>("fives");
        QTest::addColumn<QString>("clock");
        // With no added fives the length is 50 - 25 * 1 = 25 minutes.
        QTest::newRow("fresh timer") << false << 0.0 << 0 << "25:00";
        // The half second is cut off, not rounded: 3599.5 s shows 59:59 and doesn't yet switch to
        // the form with hours.
        QTest::newRow("just under an hour") << true << 3599.5 << 0 << "59:59";
        // With two added fives the length is 50 - 25 * 0 = 50 minutes, and 50 + 2 * 5 = 60 brings
        // in the hour's digit.
        QTest::newRow("an hour of countdown") << false << 0.0 << 2 << "1:00:00";
        // 7265 s is 2 * 3600 + 1 * 60 + 5; minutes get a leading zero after an hour, the hour
        // itself doesn't.
        QTest::newRow("two hours") << true << 7265.0 << 0 << "2:01:05";
    }

    void clockTexts()
    {
        QFETCH(bool, stopwatch);
        QFETCH(double, run);
        QFETCH(int, fives);
        QQuickItem* view = make(QStringLiteral("Focus/FocusView"));
        QVERIFY(view);
        if (stopwatch)
            m_focus->setMode(FocusStore::Mode::Stopwatch);
        else
            m_focus->setFocusMinutes(50 - 25 * (fives == 0));
        for (int i = 0; i < fives; ++i)
            m_focus->addFive();
        // The fake clock moves between start() and pause(), so a two-hour run takes no real time,
        // and pausing keeps the text still while it is compared.
        if (run > 0) {
            m_focus->start();
            m_system.clock = m_system.clock.addMSecs(qint64(run * 1000));
            m_focus->pause();
        }
        // QTEST compares with this row's value in the column named "clock".
        QTEST(textOf(view, "clock"), "clock");
        QCOMPARE(textOf(view, "phase"), stopwatch ? QStringLiteral("STOPWATCH") : QStringLiteral("FOCUS"));
        QCOMPARE(shown(view, "bonus"), fives > 0);
        if (fives)
            QCOMPARE(textOf(view, "bonus"), QStringLiteral("+10 min"));
    }

    void stopwatchHidesTheTimersControls()
    {
        QQuickItem* view = make(QStringLiteral("Focus/FocusView"));
        // The bonus isn't in this list, since it is shown only once five minutes have been added.
        for (const char* name : {"addFive", "skip", "lengthControl", "dots"})
            QVERIFY2(shown(view, name), name);
        QCOMPARE(named(view, "skip")->property("help").toString(), QStringLiteral("Skip to break"));
        // Skipping from focus leads to the break, whose default length of five minutes comes from
        // the fresh settings. The button's help then names the opposite direction.
        click(view, "skip");
        QCOMPARE(textOf(view, "phase"), QStringLiteral("BREAK"));
        QCOMPARE(textOf(view, "clock"), QStringLiteral("05:00"));
        QCOMPARE(named(view, "skip")->property("help").toString(), QStringLiteral("Skip to focus"));
        m_focus->setMode(FocusStore::Mode::Stopwatch);
        for (const char* name : {"addFive", "skip", "lengthControl", "dots", "bonus"})
            QVERIFY2(!shown(view, name), name);
        QVERIFY(shown(view, "reset"));
        QVERIFY(!shown(view, "volume")); // no sound chosen
        m_focus->setSound(FocusStore::Sound::Pink);
        QVERIFY(shown(view, "volume"));
        QCOMPARE(named(view, "soundMenu")->property("title").toString(), QStringLiteral("Pink noise"));
        QCOMPARE(named(view, "scriptsMenu")->property("title").toString(), QStringLiteral("Scripts"));
        m_focus->setEndShortcut(QStringLiteral("dnd-off"));
        QCOMPARE(named(view, "scriptsMenu")->property("title").toString(), QStringLiteral("Scripts on"));
    }

    // The clock keeps its width as its digits change (in a font whose digits aren't all one width),
    // and the Start symbol swaps by shrinking away and growing back.
    void focusClockSymbolAndDots()
    {
        const QFont before = QGuiApplication::font();
        // Set before make(), so that the items are created with this font.
        QGuiApplication::setFont(QFont(QStringLiteral("Inter")));
        QQuickItem* view = make(QStringLiteral("Focus/FocusView"));
        // In a shown window: rows and columns lay out only there.
        QQuickWindow window;
        window.resize(656, 300);
        view->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem* clock = named(view, "clock");
        m_focus->setFocusMinutes(15);
        QTRY_COMPARE(clock->property("text").toString(), QStringLiteral("15:00"));
        // The width is read only after a frame, since the row places its cells while polishing,
        // not at the moment the text changes.
        QVERIFY(nextFrame(window));
        const qreal narrow = clock->width();
        m_focus->setFocusMinutes(50);
        QCOMPARE(clock->property("text").toString(), QStringLiteral("50:00"));
        QVERIFY(nextFrame(window));
        // From 15:00 to 50:00 the 1 gives way to a wider digit, so a clock as wide as its glyphs
        // would fail here.
        QCOMPARE(clock->width(), narrow);
        QGuiApplication::setFont(before);

        QQuickItem* symbol = named(view, "startSymbol");
        QCOMPARE(symbol->property("name").toString(), QStringLiteral("play.fill"));
        click(view, "startPause");
        QVERIFY(m_focus->running());
        // No event loop has run since the click, so the animation can't have reached the swap. The
        // waiting checks below let it run on.
        QCOMPARE(symbol->property("name").toString(), QStringLiteral("play.fill")); // still shrinking away
        QTRY_COMPARE(symbol->property("name").toString(), QStringLiteral("pause.fill"));
        QTRY_COMPARE(symbol->opacity(), 1.0);
        QTRY_COMPARE(symbol->scale(), 1.0);
        m_focus->pause();

        // setParentItem() sets the visual parent, not the owner: m_view still owns the item, which
        // therefore leaves before the local window is destroyed.
        view->setParentItem(nullptr);
    }

    // The dots line stays inside the tab however many phases are done, also in a wide font: the
    // tab's width in the open notch, a desktop whose font is monospaced.
    void dotsLineFitsItsRow()
    {
        const QFont before = QGuiApplication::font();
        QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
        QQuickItem* view = make(QStringLiteral("Focus/FocusView"));
        // The wide font is in force only while the items are being created.
        QGuiApplication::setFont(before);
        QQuickWindow window;
        const qreal tab = NotchGeometry::openWidth() - NotchGeometry::openInset() - 12; // the panel's margins
        window.resize(int(tab), 300);
        view->setWidth(tab);
        view->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem* dots = named(view, "dotsText");
        for (const int done : {10, 100, 1000}) {
            // Asks completed() instead of counting calls, so it doesn't matter how many advances
            // one finished phase takes. The count carries over, and each round makes the number
            // one digit longer.
            while (m_focus->completed() < done)
                m_focus->advance();
            QVERIFY(dots->property("text").toString().startsWith(QString::number(done) + " done today"));
            QVERIFY(nextFrame(window)); // laid out
            // The right edge of the line in the tab's own coordinates, which takes in the offsets
            // of all the items between the two.
            const QPointF end = dots->mapToItem(view, QPointF(dots->width(), 0));
            QVERIFY2(end.x() <= tab, qPrintable(QStringLiteral("%1 done: ends at %2").arg(done).arg(end.x())));
            // An empty line would also end inside the tab, so its width has to be above zero for
            // the check to mean something.
            QVERIFY(dots->width() > 0);
        }
        view->setParentItem(nullptr);
    }

    // A digit of the clock that changes rolls in from the side the count runs to: from above as
    // the timer counts down, from below as the stopwatch counts up; the old digit rolls out.
    void clockDigitsRoll()
    {
        QQuickItem* view = make(QStringLiteral("Focus/FocusView"));
        QQuickItem* clock = named(view, "clock");
        // Looks the digit up anew on each call, so no pointer is held across a change of text that
        // may replace the item.
        const auto firstDigit = [clock]() -> QQuickItem* {
            for (QQuickItem* cell : clock->childItems())
                if (cell->objectName() == QLatin1String("clockCharacter"))
                    return named(cell, "clockDigit");
            return nullptr;
        };
        QCOMPARE(clock->property("text").toString(), QStringLiteral("25:00"));
        QVERIFY(firstDigit());
        QCOMPARE(firstDigit()->y(), 0.0);

        m_focus->setFocusMinutes(15); // the timer's first digit, 2 → 1
        QCOMPARE(firstDigit()->property("text").toString(), QStringLiteral("1"));
        // Read right after the change, before the event loop can move the animation: the new digit
        // still sits above its place at y = 0 and is partly transparent.
        QVERIFY2(firstDigit()->y() < 0, qPrintable(QString::number(firstDigit()->y())));
        QVERIFY(firstDigit()->opacity() < 1);
        QTRY_COMPARE(firstDigit()->y(), 0.0);
        QTRY_COMPARE(firstDigit()->opacity(), 1.0);

        m_focus->setMode(FocusStore::Mode::Stopwatch); // 15:00 → 00:00, counted up from now on
        QCOMPARE(clock->property("text").toString(), QStringLiteral("00:00"));
        // The first digit goes from 1 to 0, and a positive y puts the new one below its resting
        // place.
        QVERIFY2(firstDigit()->y() > 0, qPrintable(QString::number(firstDigit()->y())));
        QTRY_COMPARE(firstDigit()->y(), 0.0);
    }

    void qrCardBeatsTheScannedCard()
    {
        QQuickItem* view = make(QStringLiteral("Tools/QuickToolsView"));
        QVERIFY(shown(view, "hints"));
        // The text has markup and a link inside other words: it must appear letter for letter, and
        // it doesn't count as a link to open.
        m_tools.captured = QrCodes::make(QStringLiteral("<b>plain</b> https://example.com"));
        m_quick->scanQR();
        // Waits, because the fake capture answers from the event loop. makeQR() below needs no
        // waiting.
        QTRY_VERIFY(shown(view, "scannedCard"));
        QCOMPARE(textOf(view, "scannedText"), QStringLiteral("<b>plain</b> https://example.com"));
        QVERIFY(!shown(view, "openLink")); // not one URL
        m_tools.clipboard = QStringLiteral("https://example.com/x");
        m_quick->makeQR();
        QVERIFY(shown(view, "qrCard"));
        QVERIFY(!shown(view, "scannedCard"));
        QCOMPARE(textOf(view, "qrText"), QStringLiteral("https://example.com/x"));

        // Clear: back to the history when there is one, and an empty line.
        m_quick->setQuery(QStringLiteral("2+2"));
        // 2+2 is evaluated and committed to give the history a row, while 3+3 stays uncommitted in
        // the line for Clear to remove.
        m_quick->evaluate();
        m_quick->commit();
        m_quick->setQuery(QStringLiteral("3+3"));
        click(view, "clear");
        QVERIFY(!shown(view, "qrCard"));
        QVERIFY(!shown(view, "scannedCard"));
        QVERIFY(shown(view, "history"));
        QCOMPARE(m_quick->query(), QString());
    }

    void answerAndLinks()
    {
        QQuickItem* view = make(QStringLiteral("Tools/QuickToolsView"));
        QVERIFY(!shown(view, "answer"));
        // Written into the field, not the store, so this also checks that the field passes its
        // text on: 0.15 * 240 = 36.
        named(view, "calculator")->setProperty("text", QStringLiteral("15% of 240"));
        QCOMPARE(m_quick->answer(), QStringLiteral("36"));
        QVERIFY(shown(view, "answer"));
        QCOMPARE(textOf(view, "answerText"), QStringLiteral("36"));

        m_tools.captured = QrCodes::make(QStringLiteral("https://example.com/a"));
        m_quick->scanQR();
        QTRY_VERIFY(shown(view, "scannedCard"));
        QVERIFY(shown(view, "openLink"));
    }

    // A click on a history row copies its bare number, grouping and unit left behind.
    void historyRowCopiesItsNumber()
    {
        QQuickItem* view = make(QStringLiteral("Tools/QuickToolsView"));
        // Put straight into the model, so the row has a grouped number with a unit without any
        // conversion being run.
        m_quick->historyModel()->prepend({QUuid::createUuid(), QStringLiteral("1986.7 km in mi"),
                                          QStringLiteral("1,234.5 mi")},
                                         QuickToolsStore::historyLimit);
        QQuickWindow window;
        window.resize(656, 300);
        view->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(shown(view, "historyRow"));
        QQuickItem* row = named(view, "historyRow");
        // The mouse click needs a real position, so the row must have been laid out before its
        // centre is computed.
        QTRY_VERIFY(row->width() > 0 && row->height() > 0);
        const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
        // A true mouse event through the window, unlike click(), so the row must also be where the
        // pointer hits it.
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
        QTRY_COMPARE(m_tools.clipboard, QStringLiteral("1234.5"));
        QCOMPARE(m_quick->status(), QStringLiteral("Copied 1234.5"));
        view->setParentItem(nullptr);
    }

    // Return empties the line each time, also after a hint or Clear has written into it.
    void returnEmptiesTheLineAfterAHintOrClear()
    {
        QQuickItem* view = make(QStringLiteral("Tools/QuickToolsView"));
        QQuickWindow window;
        window.resize(656, 300);
        view->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Key events go to the item with focus in the active window, so the window has to be
        // active before any key is sent.
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QQuickItem* field = named(view, "calculator");
        QQuickItem* hints = named(view, "hints");
        QQuickItem* hint = nullptr;
        for (QQuickItem* child : hints->childItems())
            if (!hint && child->property("modelData").isValid())
                hint = child; // the first, a sum: a rate would need the network
        QVERIFY(hint);

        QVERIFY(QMetaObject::invokeMethod(hint, "clicked"));
        QCOMPARE(field->property("text").toString(), hint->property("modelData").toString());
        QVERIFY(!m_quick->answer().isEmpty());
        // Clicking a hint moves the focus to the field; a Return sent before that would miss it.
        QTRY_VERIFY(field->property("focused").toBool());
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(m_quick->history().size(), 1);
        QCOMPARE(field->property("text").toString(), QString());

        // The second round starts from a line that Clear has written, and types its sum key by key
        // as a user would.
        click(view, "clear");
        QMetaObject::invokeMethod(field, "takeFocus");
        // Looping over a QByteArray leaves out the terminating zero, which a loop over the bare
        // literal would send as a key.
        for (const char ch : QByteArray("2+3"))
            QTest::keyClick(&window, ch);
        QCOMPARE(m_quick->answer(), QStringLiteral("5"));
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(m_quick->query(), QString());
        view->setParentItem(nullptr);
    }

    void sevenSwatchesOfTen()
    {
        // Ten different reds, from 0 to 180 in steps of 20, so none can be dropped as a duplicate
        // of another.
        QStringList colors;
        for (int i = 0; i < 10; ++i)
            colors << QuickToolsStore::hex(QColor(i * 20, 0, 0));
        QQuickItem* view = make(QStringLiteral("Tools/QuickToolsView"), {{Settings::pickedColors.key.toString(), colors}});
        QQuickItem* row = named(view, "swatches");
        QVERIFY(row && row->isVisible());
        // Only items made from a model have modelData, so other children of the row, such as a
        // Repeater, aren't counted.
        int swatches = 0;
        for (QQuickItem* child : row->childItems())
            swatches += child->property("modelData").isValid() ? 1 : 0;
        QCOMPARE(swatches, 7);
    }

    void translate()
    {
        QQuickItem* view = make(QStringLiteral("Tools/QuickToolsView"));
        // In a shown window, as in the notch: the translation's popup opens in it.
        QQuickWindow window;
        window.resize(656, 300);
        view->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The fake clipboard holds no text yet, so the click asks for some instead of starting a
        // translation.
        click(view, "translate");
        QCOMPARE(m_quick->status(), QStringLiteral("Copy some text to translate"));

        // The check above needs no engine and has already run; the rest calls the real program.
        if (QStandardPaths::findExecutable(QStringLiteral("apertium")).isEmpty())
            HALVANE_CANT_RUN("Apertium isn't installed");
        // The default locale is Spanish before the click, to go with the pair eng-spa expected
        // below.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        m_tools.clipboard = QStringLiteral("Hello");
        click(view, "translate");
        // The engine starts a pipeline of programs, which a busy machine may keep waiting long.
        QTRY_VERIFY_WITH_TIMEOUT(!m_quick->translation()->busy(), 120000);
        // On failure the message is the translation's own note, which tells more than the unequal
        // text.
        QVERIFY2(m_quick->translation()->translated() == QStringLiteral("Hola"), qPrintable(m_quick->translation()->note()));
        QCOMPARE(m_quick->translation()->pair(), QStringLiteral("eng-spa"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

HALVANE_TEST_GUI_MAIN(ToolViewsTest)
#include "tst_toolviews.moc"
