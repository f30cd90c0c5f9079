// The items that move on their own (the spinner, the working shimmer, the equalizer, the pulse of
// a live activity) move while they show, and stand still while they or their window are hidden.
#include "Settle.h"
#include "QmlWarnings.h"
#include "Notch/LiveActivity.h"
#include "Notch/SymbolImageProvider.h"
#include "Views/AgentImageProvider.h"
#include "TestHome.h"
#include "Views/AnimationClock.h"
#include "Views/OffscreenRenderer.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

class TestAnimations : public QObject {
    Q_OBJECT
    QQmlEngine engine;

    // What moves: a property of the view's root, or of a child item.
    static QVariant moving(QQuickItem* view, const QString& what)
    {
        if (what == QLatin1String("rotation"))
            return view->childItems().value(0)->rotation();
        if (what == QLatin1String("opacity"))
            return view->findChild<QQuickItem*>(QStringLiteral("plainIcon"))->opacity();
        return view->property(qPrintable(what));
    }

    QQuickItem* create(const QString& view, const QVariantMap& properties, QQuickItem* parent)
    {
        QQmlComponent component(&engine, OffscreenRenderer::view(view));
        auto* item = qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties));
        if (item)
            item->setParentItem(parent);
        else
            qWarning() << component.errorString();
        return item;
    }

    // True when `what` changes within the limit.
    static bool moves(QQuickItem* view, const QString& what)
    {
        const QVariant before = moving(view, what);
        return QTest::qWaitFor([&] { return moving(view, what) != before; }, Settle::limitMs);
    }

    // True when the one view's clock has stopped and `what` then stays the same, read four times
    // over a few of its steps: a value that moves on a period (a pulse's sine) can read the same at
    // two moments of its cycle, never at all four. The clock steps the view in its own call, so
    // nothing is left under way once it stops; the reads after catch whatever else might move it.
    static bool stays(QQuickItem* view, const QString& what)
    {
        if (!QTest::qWaitFor([] { return AnimationClock::tickInterval() == 0; }, Settle::limitMs) || !Settle::drained())
            return false;
        const QVariant before = moving(view, what);
        for (int i = 0; i < 4; ++i) {
            Settle::nothingFollows(40);
            if (moving(view, what) != before)
                return false;
        }
        return true;
    }

private slots:
    void init() { QmlWarnings::failTest(); }

    void initTestCase()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        engine.addImageProvider(QStringLiteral("agent"), new AgentImageProvider);
    }

    void movesOnlyWhileShown_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("what");
        const LiveActivity live{{}, QStringLiteral("bolt.fill"), QColor("orange"), {}, {}, QColor("white"), LiveActivity::Style::pulse, {}};
        QTest::newRow("spinner") << "SpinnerRing" << QVariantMap{} << "rotation";
        QTest::newRow("shimmer") << "Agents/WorkingShimmer" << QVariantMap{{"width", 200}} << "phase";
        QTest::newRow("equalizer") << "Equalizer" << QVariantMap{} << "t";
        QTest::newRow("pulse") << "LiveActivityView"
                               << QVariantMap{{"live", QVariant::fromValue(live)}, {"width", 400}, {"height", 30}} << "opacity";
    }

    void movesOnlyWhileShown()
    {
        QFETCH(QString, view);
        QFETCH(QVariantMap, properties);
        QFETCH(QString, what);
        QQmlComponent component(&engine, OffscreenRenderer::view(view));
        std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
        auto* item = qobject_cast<QQuickItem*>(object.get());
        QVERIFY2(item, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(400, 60);
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(moves(item, what));

        window.hide();
        QVERIFY(stays(item, what));
        window.show();
        QVERIFY(moves(item, what));

        item->setVisible(false);
        QVERIFY(stays(item, what));
    }

    // One timer serves every view on screen, at the pace of the fastest shown one, and runs only
    // while a shown view needs it: two working rows step together, not on two timers.
    void viewsShareOneTimerWhileShown()
    {
        QQuickWindow window;
        window.resize(400, 60);
        std::unique_ptr<QQuickItem> first(create(QStringLiteral("Agents/WorkingShimmer"), {{"width", 200}}, window.contentItem()));
        std::unique_ptr<QQuickItem> second(create(QStringLiteral("Agents/WorkingShimmer"), {{"width", 200}}, window.contentItem()));
        std::unique_ptr<QQuickItem> spinner(create(QStringLiteral("SpinnerRing"), {}, window.contentItem()));
        QVERIFY(first && second && spinner);
        QCOMPARE(AnimationClock::tickInterval(), 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(AnimationClock::tickInterval(), 33);

        first->setVisible(false);
        QCOMPARE(AnimationClock::tickInterval(), 33);
        second->setVisible(false);
        QCOMPARE(AnimationClock::tickInterval(), 50);
        window.hide();
        QCOMPARE(AnimationClock::tickInterval(), 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(AnimationClock::tickInterval(), 50);
        spinner.reset();
        QCOMPARE(AnimationClock::tickInterval(), 0);
    }

    // A spinner stepping 20 times a second wakes the event loop twice a step (the step, then the
    // frame it asks for), and lets it sleep in between; a timer riding the animation driver
    // wakes it about 60 times a second.
    void loopSleepsBetweenSteps()
    {
        QQuickWindow window;
        window.resize(100, 100);
        std::unique_ptr<QQuickItem> spinner(create(QStringLiteral("SpinnerRing"), {}, window.contentItem()));
        QVERIFY(spinner);
        window.show();
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, Settle::limitMs); // past the first frames, stepping
        int wakes = 0;
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &window, [&] { ++wakes; });
        // A plain event loop: QTest::qWait itself wakes every few milliseconds.
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY2(wakes < 50, qPrintable(QString::number(wakes)));
    }
};

HALVANE_TEST_GUI_MAIN(TestAnimations)
#include "tst_animations.moc"
