/*
 * Feeds fixture output through the parser into the widget views and checks them along two paths.
 * One path renders a view off screen to an image, whose size and coloured rows are then measured.
 * The other creates the view as an item in a shared engine, where helpers search the visual tree
 * by object name and read properties back. Both paths use the same tabs object. The engine has to
 * be given its import path, image provider and singletons before the first item is created, which
 * is why that happens once, ahead of the tests.
 */
#include "QmlWarnings.h"
#include "Custom/OutputParser.h"
#include "Notch/SymbolImageProvider.h"
#include "TestHome.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewSingletons.h"
#include "Views/Widgets/WidgetTabSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>

#include <memory>

// moc reads only the declaration; the bodies below hold raw JSON strings.
// The widget renderer from fixture outputs: drawn off screen for sizes and pixels, and created
// as items for the texts and states they show.
class WidgetViewsTest : public QObject {
    Q_OBJECT

    WidgetTabSupport tabs;
    // Members are destroyed in reverse order: the made items first, then the engine they were
    // created in, and last tabs, which the engine was given by pointer. Keep this order when
    // adding members.
    QQmlEngine engine;
    // Owns what make() creates until the test object goes, so the raw pointers given to the tests
    // stay valid and nobody deletes them.
    std::vector<std::unique_ptr<QObject>> made;

    // Keeps only the content half of the parser's result. Output the parser rejects still comes
    // back as content, which the "error" row below depends on.
    static WidgetContent parsed(const QByteArray& output) { return OutputParser::parse(QString::fromUtf8(output)).first; }
    static QVariant content(const QByteArray& output) { return QVariant::fromValue(parsed(output)); }
    static QVariant chartSpec(const QByteArray& output) { return QVariant::fromValue(parsed(output).chart); }
    // The parser takes an array of actions, so the single object is wrapped in brackets and the
    // first result taken. If nothing parses, value(0) gives a default-constructed action instead
    // of failing.
    static QVariant action(const QByteArray& json)
    {
        return QVariant::fromValue(WidgetAction::parse(QJsonDocument::fromJson("[" + json + "]").array()).value(0));
    }

    // Creates a view without a window and returns it as an item, or null when it can't be created
    // or its root isn't a QQuickItem. Nothing lays the item out from outside, so a test that
    // depends on its size has to set one.
    QQuickItem* make(const QString& view, const QVariantMap& properties)
    {
        // The properties are set as part of creation, so bindings and completion handlers already
        // see the content, not a default that is replaced later.
        QQmlComponent component(&engine, OffscreenRenderer::view(view));
        auto* object = component.createWithInitialProperties(properties);
        if (!object)
            qWarning() << component.errors();
        // A failed creation stores a null here, which is harmless; the warning above carries the
        // reason.
        made.emplace_back(object);
        return qobject_cast<QQuickItem*>(object);
    }

    // Items by object name through the visual tree (delegates and loaded items included).
    static QList<QQuickItem*> itemsNamed(QQuickItem* root, const char* name)
    {
        // Collects depth first: a match comes before the matches inside it, and the search goes on
        // below it. The root itself isn't compared, and it must not be null.
        QList<QQuickItem*> found;
        for (QQuickItem* child : root->childItems()) {
            if (child->objectName() == QLatin1String(name))
                found << child;
            found << itemsNamed(child, name);
        }
        return found;
    }

    // True when some item under root shows exactly this text.
    static bool shows(QQuickItem* root, const QString& wanted)
    {
        for (QQuickItem* child : root->childItems()) {
            // An item without a text property reads as an empty string, so this can't be used to
            // look for an empty text.
            if (child->property("text").toString() == wanted || shows(child, wanted))
                return true;
        }
        return false;
    }

    static QString text(QQuickItem* root, const char* name)
    {
        // A missing item gives a marker text such as "<missing statValue>", so the comparison
        // fails with the name in its message and no null pointer is read.
        const auto matches = itemsNamed(root, name);
        QObject* item = matches.isEmpty() ? nullptr : matches.first();
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }

    // A failed render comes back as a null image of size 0 x 0, after a warning with the reason.
    // Callers that go straight to pixels then find none.
    QImage render(const QString& view, const QVariantMap& properties, QSize size)
    {
        OffscreenRenderer::Options options;
        options.properties = properties;
        options.singletons = {&tabs};
        options.settleMs = 100;
        auto image = OffscreenRenderer::render(OffscreenRenderer::view(view), size, options);
        if (!image)
            qWarning() << image.error().message;
        return image.value_or(QImage());
    }

    // Rows of the image holding an opaque green pixel.
    static std::pair<int, int> greenRows(const QImage& image)
    {
        // Both stay -1 when no row matches; otherwise they are the first and last matching rows,
        // inclusive. Rows between them need not be green.
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Green has to lead clearly, so greys and white don't count: (52, 199, 89) passes
                // as 199 > 112 and 199 > 129, while (150, 150, 150) fails. The alpha limit leaves
                // out faint pixels at smoothed edges.
                if (c.alpha() > 200 && c.green() > c.red() + 60 && c.green() > c.blue() + 40) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    // One green pixel settles the row, so the rest of it is skipped.
                    break;
                }
            }
        }
        return {top, bottom};
    }

private slots:
    // Qt Test calls this before every test function, and again for every data row.
    void init() { QmlWarnings::failTest(); }

    void initTestCase();
    void everyKindRendersAtItsSize_data();
    void everyKindRendersAtItsSize();
    void textsOfEachKind();
    void compactStatsShowFive();
    void longStatShrinksBeforeItIsCut();
    void chartBounds();
    void chartHoverHeader();
    void busyRowsMatchTheirWholeKey();
    void confirmingButtonsArmFirst();
};

void WidgetViewsTest::initTestCase()
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine takes ownership of the provider, so it isn't deleted here. tabs, in contrast,
    // remains a member of the test.
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    ViewSingletons::provide(engine, &tabs);
}

void WidgetViewsTest::everyKindRendersAtItsSize_data()
{
    // The column's name and type must match the QFETCH in the test that uses these rows.
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("text") << QByteArray("just a line of text");
    QTest::newRow("stat") << QByteArray(R"({"type": "stat", "value": "42", "label": "Open issues", "status": "ok"})");
    QTest::newRow("progress") << QByteArray(R"({"type": "progress", "label": "Quota", "value": 45, "max": 60})");
    QTest::newRow("stats") << QByteArray(R"({"type": "stats", "items": [{"label": "A", "value": "1"}, {"label": "B", "value": "2", "status": "critical"}]})");
    QTest::newRow("list") << QByteArray(R"({"type": "list", "items": [{"title": "First", "subtitle": "one", "trailing": "1m"}, {"title": "Second", "status": "warning"}]})");
    QTest::newRow("chart") << QByteArray(R"({"type": "chart", "values": [1, 3, 2, 5], "label": "Load", "value": "5"})");
    QTest::newRow("stack") << QByteArray(R"({"type": "stack", "items": [{"type": "stat", "value": "9"}, {"type": "chart", "style": "bar", "values": [1, 2]}]})");
    QTest::newRow("horizontal stack") << QByteArray(R"({"type": "stack", "direction": "horizontal", "items": [{"type": "stat", "value": "1"}, {"type": "progress", "value": 2}]})");
    QTest::newRow("error") << QByteArray(R"({"type": "stat"})"); // no value: the parser's own error
    // The fraction itself overflows: -1e308 / 1e-300 is beyond the range of a double and becomes
    // minus infinity. The view still has to draw something.
    QTest::newRow("huge and negative numbers") << QByteArray(R"({"type": "progress", "value": -1e308, "max": 1e-300})");
}

void WidgetViewsTest::everyKindRendersAtItsSize()
{
    QFETCH(QByteArray, output);
    const QImage image = render(QStringLiteral("Widgets/WidgetContentView"), {{"content", content(output)}, {"fallbackTitle", "Fixture"}}, QSize(644, 214));
    QCOMPARE(image.size(), QSize(644, 214));
    // Samples every second pixel both ways, 322 x 107 points, and counts those that aren't fully
    // transparent. More than 20 is a low bar on purpose: a short line of text must pass, an empty
    // image must not.
    int drawn = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            drawn += image.pixelColor(x, y).alpha() > 0;
    QVERIFY2(drawn > 20, "nothing was drawn");
}

void WidgetViewsTest::textsOfEachKind()
{
    QQuickItem* stat = make(QStringLiteral("Widgets/WidgetContentView"), {{"content", content(R"({"type": "stat", "value": "1,024", "label": "Stars"})")}});
    QCOMPARE(text(stat, "statValue"), QStringLiteral("1,024"));

    // 45 of 60 is 0.75, so the text reads 75% and the bar holds the same fraction; checking both
    // ties the label to the bar.
    QQuickItem* gauge = make(QStringLiteral("Widgets/WidgetContentView"),
                             {{"content", content(R"({"type": "progress", "value": 45, "max": 60})")}, {"fallbackTitle", "Quota"}});
    QCOMPARE(text(gauge, "gaugePercent"), QStringLiteral("75%"));
    QCOMPARE(itemsNamed(gauge, "gaugeBar").value(0)->property("clamped").toDouble(), 0.75);

    // Built directly instead of parsed, so the message is known exactly. Standing alone, an error
    // shows a heading as well as its message.
    QQuickItem* failed = make(QStringLiteral("Widgets/WidgetContentView"), {{"content", QVariant::fromValue(WidgetContent::makeError("Timed out after 10s"))}});
    QVERIFY(shows(failed, QStringLiteral("Widget failed")));
    QVERIFY(shows(failed, QStringLiteral("Timed out after 10s")));

    // In a stack an error is the compact orange label.
    WidgetContent stack = WidgetContent::makeStack({WidgetContent::makeError("No network"), WidgetContent::makeStat("3", {}, {})}, false);
    QQuickItem* stacked = make(QStringLiteral("Widgets/WidgetContentView"), {{"content", QVariant::fromValue(stack)}});
    QCOMPARE(text(stacked, "errorLabel"), QStringLiteral("No network"));
    // The heading must be absent here: it is what tells the full error view from the compact
    // label.
    QVERIFY(!shows(stacked, QStringLiteral("Widget failed")));

    // With no content property at all the view shows its spinner, and exactly one.
    QQuickItem* empty = make(QStringLiteral("Widgets/WidgetContentView"), {});
    QCOMPARE(itemsNamed(empty, "emptySpinner").size(), 1);
}

void WidgetViewsTest::compactStatsShowFive()
{
    QByteArray items;
    // Builds seven objects, L0 to L6, with a comma before each but the first. A raw string ends at
    // its closing )" so the number is spliced in between, giving {"label": "L0", "value": "1"}.
    for (int i = 0; i < 7; ++i)
        items += QByteArray(i ? "," : "") + R"({"label": "L)" + QByteArray::number(i) + R"(", "value": "1"})";
    const QVariant stats = content(R"({"type": "stats", "items": [)" + items + "]}");
    QQuickItem* full = make(QStringLiteral("Widgets/WidgetContentView"), {{"content", stats}});
    QCOMPARE(itemsNamed(full, "tileValue").size(), 7);
    // The same seven stats again, so the drop to five tiles comes from the compact flag alone.
    QQuickItem* compact = make(QStringLiteral("Widgets/WidgetContentView"), {{"content", stats}, {"compact", true}});
    QCOMPARE(itemsNamed(compact, "tileValue").size(), 5);
}

void WidgetViewsTest::longStatShrinksBeforeItIsCut()
{
    const auto stat = [this](const QString& value) {
        QQuickItem* view = make(QStringLiteral("Widgets/WidgetContentView"),
                                {{"content", QVariant::fromValue(WidgetContent::makeStat(value, {}, {}))}});
        // The text can only shrink or be cut against a known width, and no window or parent
        // provides one.
        view->setSize(QSizeF(644, 214));
        return itemsNamed(view, "statValue").value(0);
    };
    // Twice as wide as the line at full size: it fits once shrunk, so nothing is cut.
    QQuickItem* shrunk = stat(QString(36, u'8'));
    QVERIFY(!shrunk->property("truncated").toBool());
    QVERIFY(shrunk->property("contentWidth").toDouble() <= 644);
    // Far too long even at 40 %: cut.
    QVERIFY(stat(QString(200, u'8'))->property("truncated").toBool());
}

void WidgetViewsTest::chartBounds()
{
    // A line from 3 to 5 spans the plot between its insets.
    QImage image = render(QStringLiteral("Widgets/ChartView"), {{"spec", chartSpec(R"({"type": "chart", "values": [3, 5, 4], "status": "ok"})")}}, QSize(300, 100));
    // The fixtures here have the status "ok" because greenRows() sees nothing but green. In an
    // image 100 high the rows run from 0 to 99, so the ranges below allow an inset of a few pixels
    // at either end.
    auto [top, bottom] = greenRows(image);
    QVERIFY2(top >= 2 && top <= 5, qPrintable(QString::number(top)));
    QVERIFY2(bottom >= 95 && bottom <= 98, qPrintable(QString::number(bottom)));

    // Bars start at 0: the bar of 3 reaches 3/5 of the height, the bar of 5 the top.
    image = render(QStringLiteral("Widgets/ChartView"), {{"spec", chartSpec(R"({"type": "chart", "style": "bar", "values": [3, 5, 4], "status": "ok"})")}}, QSize(300, 100));
    // Reuses the two variables of the structured binding above for the new image.
    std::tie(top, bottom) = greenRows(image);
    QVERIFY2(top <= 1, qPrintable(QString::number(top)));
    QCOMPARE(bottom, 99);
    // Three bars share 300 pixels, so the left 100 columns hold the first bar alone. Its height is
    // 3/5 of 100, or 60 rows, which puts its top at row 40; one row of rounding is allowed.
    const int firstTop = greenRows(image.copy(0, 0, 100, 100)).first;
    QVERIFY2(std::abs(firstTop - 40) <= 1, qPrintable(QString::number(firstTop)));

    // One value: no chart, only the note.
    image = render(QStringLiteral("Widgets/ChartView"), {{"spec", chartSpec(R"({"type": "chart", "values": [3], "status": "ok"})")}}, QSize(300, 100));
    // -1 means that no row was green, so neither a line nor a bar was drawn.
    QCOMPARE(greenRows(image).first, -1);
}

void WidgetViewsTest::chartHoverHeader()
{
    QQuickItem* chart = make(QStringLiteral("Widgets/ChartView"),
                             {{"spec", chartSpec(R"({"type": "chart", "values": [1, 2, 3, 4.5, 5], "label": "Load", "value": "5 now", "unit": "ms"})")}});
    QCOMPARE(text(chart, "chartLabel"), QStringLiteral("Load"));
    QObject* value = itemsNamed(chart, "chartValue").value(0);
    QVERIFY(value);
    // Connected by signature since the item's type is known only to QML. It has to exist before
    // the hover is set, or the first steps of the count would go unrecorded.
    QSignalSpy shown(value, SIGNAL(textChanged(QString)));

    // The label changes at once; the value counts from the number it showed to the hovered one.
    chart->setProperty("hover", 2);
    QCOMPARE(text(chart, "chartLabel"), QStringLiteral("Point 3 of 5"));
    // Read before the event loop runs again: the count still stands at the 5 taken from "5 now",
    // but already with the unit.
    QCOMPARE(text(chart, "chartValue"), QStringLiteral("5 ms"));
    QTRY_COMPARE(text(chart, "chartValue"), QStringLiteral("3 ms"));
    // Each recorded text must lie between 5 and 3 and never rise, so the count can't overshoot or
    // jump back.
    int last = 5;
    for (const QList<QVariant>& change : shown) {
        const QString step = change.first().toString();
        QVERIFY2(step.endsWith(QLatin1String(" ms")), qPrintable(step));
        // Cuts off " ms" and reads the rest: "4 ms" gives 4. Text that isn't a whole number reads
        // as 0 and fails the lower bound, so the steps must be whole numbers too.
        const int number = step.chopped(3).toInt();
        QVERIFY2(number <= last && number >= 3, qPrintable(step));
        last = number;
    }

    // Fewer values arrive while the pointer stays on the eighth point: no hover for the header.
    chart->setProperty("hover", 7);
    QCOMPARE(text(chart, "chartLabel"), QStringLiteral("Load"));
    QTRY_COMPARE(text(chart, "chartValue"), QStringLiteral("5 now"));
    // New output without a move of the pointer changes the header at once.
    chart->setProperty("spec", chartSpec(R"({"type": "chart", "values": [1, 2], "label": "Load", "value": "2 now"})"));
    QCOMPARE(text(chart, "chartValue"), QStringLiteral("2 now"));
}

void WidgetViewsTest::busyRowsMatchTheirWholeKey()
{
    // The ids are chosen so that one is the start of the other: "job-7" and "job-77". A busy key
    // joins row id and action id as "job-7|retry", and matching on a mere prefix would mark both
    // rows.
    const WidgetContent list = parsed(R"({"type": "list", "items": [
        {"id": "job-7", "title": "Seven", "trailing": "t7", "actions": [{"id": "retry", "title": "Retry", "icon": "arrow.clockwise"}, {"id": "stop", "title": "Stop"}]},
        {"id": "job-77", "title": "Seventy-seven", "trailing": "t77", "actions": [{"id": "retry", "title": "Retry"}]}]})");
    const QVariantList rows{QVariant::fromValue(list.rows[0]), QVariant::fromValue(list.rows[1])};
    QQuickItem* seven = make(QStringLiteral("Widgets/WidgetListRow"), {{"row", rows[0]}, {"actionsEnabled", true}, {"busy", "job-7|retry"}});
    QQuickItem* seventySeven = make(QStringLiteral("Widgets/WidgetListRow"), {{"row", rows[1]}, {"actionsEnabled", true}, {"busy", "job-7|retry"}});
    // Nothing hovers these rows, so the busy key alone decides whether the buttons show.
    QVERIFY(seven->property("showActions").toBool());
    QVERIFY(!seventySeven->property("showActions").toBool());

    // Without a handler a row never shows buttons, even busy; in a still image it always does.
    QQuickItem* noHandler = make(QStringLiteral("Widgets/WidgetListRow"), {{"row", rows[0]}, {"busy", "job-7|retry"}});
    QVERIFY(!noHandler->property("showActions").toBool());
    // This row is neither busy nor hovered, so only the preview mode can bring its buttons out.
    QQuickItem* still = make(QStringLiteral("Widgets/WidgetListRow"), {{"row", rows[1]}, {"actionsEnabled", true}, {"previewMode", true}});
    QVERIFY(still->property("showActions").toBool());
}

void WidgetViewsTest::confirmingButtonsArmFirst()
{
    QQuickItem* destructive = make(QStringLiteral("Widgets/ActionButton"),
                                   {{"action", action(R"({"id": "rm", "title": "Delete", "icon": "trash", "style": "destructive"})")}});
    QSignalSpy runs(destructive, SIGNAL(run()));
    // click is a function of the QML item, so it is called by name. Caller and item share a
    // thread, so the call has finished when it returns and the state can be checked right away.
    QMetaObject::invokeMethod(destructive, "click");
    QVERIFY(destructive->property("armed").toBool());
    QCOMPARE(text(destructive, "title"), QStringLiteral("Confirm?"));
    QCOMPARE(runs.size(), 0);
    QMetaObject::invokeMethod(destructive, "click");
    QCOMPARE(runs.size(), 1);
    // Running disarms the button, so the next click has to be confirmed afresh.
    QVERIFY(!destructive->property("armed").toBool());

    // This action isn't destructive: having a confirm text is enough to arm it, and that text
    // replaces the general question.
    QQuickItem* confirming = make(QStringLiteral("Widgets/ActionButton"),
                                  {{"action", action(R"({"id": "deploy", "title": "Deploy", "confirm": "Ship it?"})")}, {"pill", true}});
    QMetaObject::invokeMethod(confirming, "click");
    QCOMPARE(text(confirming, "title"), QStringLiteral("Ship it?"));

    // Neither destructive nor with a confirm text, so the first click runs it.
    QQuickItem* plain = make(QStringLiteral("Widgets/ActionButton"), {{"action", action(R"({"id": "go", "title": "Go"})")}});
    QSignalSpy plainRuns(plain, SIGNAL(run()));
    QMetaObject::invokeMethod(plain, "click");
    QCOMPARE(plainRuns.size(), 1);

    // The same action as the plain button, which ran at one click; while busy the click is
    // swallowed.
    QQuickItem* busy = make(QStringLiteral("Widgets/ActionButton"), {{"action", action(R"({"id": "go", "title": "Go"})")}, {"busy", true}});
    QSignalSpy busyRuns(busy, SIGNAL(run()));
    QMetaObject::invokeMethod(busy, "click");
    QCOMPARE(busyRuns.size(), 0);
}

HALVANE_TEST_GUI_MAIN(WidgetViewsTest)
#include "tst_widgetviews.moc"
