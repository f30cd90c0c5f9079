/*
 * Checks that a custom widget's view asks for a missing secret, stores what is entered and lets
 * the widget's script run with it. The setup stops without a keyring, and otherwise prepares one
 * QML engine for the views. The test then writes a small script widget to disk and opens two views
 * of the same widget object. It saves in one of them and follows the value through the keyring
 * into the script's output, while the other view has to keep its half-typed text.
 */
#include "QmlWarnings.h"
#include "Custom/CustomWidget.h"
#include "Custom/WidgetSecrets.h"
#include "Notch/SymbolImageProvider.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "TestHome.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewSingletons.h"
#include "Views/Widgets/WidgetTabSupport.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

// The secrets card with the real keyring: a widget that declares a secret shows the card until
// the value is saved, then runs with it.
class SecretsCardTest : public QObject {
    Q_OBJECT

    const QString name = QStringLiteral("HALVANE_CARD_TOKEN_%1").arg(QCoreApplication::applicationPid());
    // Declared before the engine it is provided to, so the engine is destroyed first and never
    // outlives it.
    WidgetTabSupport tabs;
    QQmlEngine engine;

    // Searches the visual tree depth first, which QObject::findChild doesn't follow. The root
    // itself isn't compared, the first match wins, and the result is null when there is none.
    static QQuickItem* named(QQuickItem* root, const QString& objectName)
    {
        for (QQuickItem* child : root->childItems()) {
            if (child->objectName() == objectName)
                return child;
            if (QQuickItem* found = named(child, objectName))
                return found;
        }
        return nullptr;
    }

private slots:
    void init() { QmlWarnings::failTest(); }

    void initTestCase()
    {
        if (qgetenv("HALVANE_KEYRING_READY") != "1")
            HALVANE_CANT_RUN("No Secret Service: run the tests through scripts/with-keyring.");
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        ViewSingletons::provide(engine, &tabs);
    }

    // The real keyring keeps its entries after the process ends, so the entry is removed here. The
    // process id in its name keeps runs side by side apart.
    void cleanupTestCase() { WidgetSecrets::remove(name); }

    void savedValueHidesTheCardAndRunsTheWidget()
    {
        const QString dir = Paths::widgets() + QStringLiteral("/card");
        QDir().mkpath(dir);
        QFile script(dir + QStringLiteral("/run.sh"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script prints the length of the variable, ${#NAME}, and not the secret itself. For
        // "s3cr3t" that is 6; had the blanks and the line break been kept, it would be 9.
        script.write("#!/bin/sh\necho \"{\\\"type\\\": \\\"stat\\\", \\\"value\\\": \\\"${#" + name.toUtf8() + "}\\\"}\"\n");
        script.close();
        // Read, write and execute for the owner alone. Without the execute bit the entry couldn't
        // be started as a program.
        script.setPermissions(QFile::Permissions(0x7700));
        WidgetManifest manifest;
        manifest.title = QStringLiteral("Card");
        manifest.entry = QStringLiteral("run.sh");
        manifest.secrets = QStringList{name};
        // Declared before both views, which hold a pointer to it, so they are destroyed first.
        CustomWidget widget(Defaults::shared(), QStringLiteral("card"), dir, manifest, QDateTime::currentDateTimeUtc());

        QQmlComponent component(&engine, OffscreenRenderer::view(QStringLiteral("Custom/CustomWidgetView")));
        std::unique_ptr<QQuickItem> tab(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"widget", QVariant::fromValue<QObject*>(&widget)}})));
        QVERIFY2(tab, qPrintable(component.errorString()));
        QQuickItem* card = named(tab.get(), QStringLiteral("secretsCard"));
        QTRY_VERIFY(card->isVisible());
        QCOMPARE(named(tab.get(), QStringLiteral("secretsHeading"))->property("text").toString(), QStringLiteral("Card needs a key"));

        // Another view of the widget, with text typed in its own card: the save below isn't its.
        std::unique_ptr<QQuickItem> other(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"widget", QVariant::fromValue<QObject*>(&widget)}})));
        QQuickItem* otherCard = named(other.get(), QStringLiteral("secretsCard"));
        QTRY_VERIFY(otherCard->isVisible());
        const QVariantMap typedThere{{name, QStringLiteral("half-typ")}};
        otherCard->setProperty("values", typedThere);

        // What the user typed, with blanks around it, then Save.
        card->setProperty("values", QVariantMap{{name, QStringLiteral("  s3cr3t\n")}});
        // The card's own QML function is called by name, in place of a click on its button.
        QMetaObject::invokeMethod(card, "save");
        QTRY_VERIFY(!card->isVisible());
        QCOMPARE(otherCard->property("values").toMap(), typedThere);
        QCOMPARE(otherCard->property("failed").toBool(), false);
        // Asks the keyring and not the view, so it shows that the value was really stored.
        QCOMPARE(WidgetSecrets::missing({name}), QStringList());
        // The run that follows gets the trimmed value (6 characters) in its environment.
        QTRY_COMPARE(widget.content().text, QStringLiteral("6"));
        // Checked again after the run, which mustn't bring the card back.
        QVERIFY(!card->isVisible());
    }
};

HALVANE_TEST_GUI_MAIN(SecretsCardTest)
#include "tst_secretscard.moc"
