// The items that move on their own (the spinner, the working shimmer, the equalizer, the pulse of
// a live activity) move while they show, and stand still while they or their window are hidden.
#include "Notch/SymbolImageProvider.h"
#include "TestHome.h"
#include "Views/OffscreenRenderer.h"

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

    // True when `what` stays the same for half a second.
    static bool stays(QQuickItem* view, const QString& what)
    {
        QTest::qWait(150); // a step already under way lands
        const QVariant before = moving(view, what);
        QTest::qWait(500);
        return moving(view, what) == before;
    }

private slots:
    void initTestCase()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    }

    void movesOnlyWhileShown_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("what");
        const QVariantMap live { { "style", "pulse" }, { "icon", "bolt.fill" }, { "tint", "orange" }, { "agent", "" },
            { "leftText", "" }, { "rightText", "" }, { "rightTint", "white" } };
        QTest::newRow("spinner") << "SpinnerRing" << QVariantMap {} << "rotation";
        QTest::newRow("shimmer") << "Agents/WorkingShimmer" << QVariantMap { { "width", 200 } } << "phase";
        QTest::newRow("equalizer") << "Equalizer" << QVariantMap {} << "t";
        QTest::newRow("pulse") << "LiveActivityView"
                               << QVariantMap { { "live", live }, { "width", 400 }, { "height", 30 } } << "opacity";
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
        QVERIFY(!stays(item, what));

        window.hide();
        QVERIFY(stays(item, what));
        window.show();
        QVERIFY(!stays(item, what));

        item->setVisible(false);
        QVERIFY(stays(item, what));
    }
};

HALVANE_TEST_GUI_MAIN(TestAnimations)
#include "tst_animations.moc"
