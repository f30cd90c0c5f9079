// The closed sets the views compare reach QML by name: a snippet that compares every value by its
// name must see the same number the stores hand over, so reordering an enum can't silently
// change what a view shows.
#include "QmlWarnings.h"
#include "Actions/FileActions.h"
#include "Agents/AgentState.h"
#include "Custom/BuilderPhase.h"
#include "TestHome.h"
#include "Views/ViewSingletons.h"

#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(HalvanePlugin)
Q_DECLARE_METATYPE(QMetaEnum)

class TestViewEnums : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    FileActions fileActions; // a singleton whose enums the views compare

    // The text of a Text item that compares `value` with `qmlName.key`.
    QString textComparing(const QString& qmlName, const char* key, int value)
    {
        QQmlComponent component(&engine);
        const QString source = QStringLiteral("import QtQuick\nimport Halvane\n"
                                              "Text { property int given: %1\n"
                                              "  text: given === %2.%3 ? \"%3\" : \"other\" }\n")
                                   .arg(value)
                                   .arg(qmlName, QString::fromLatin1(key));
        component.setData(source.toUtf8(), QUrl(QStringLiteral("qrc:/enum-test.qml")));
        std::unique_ptr<QObject> item(component.create());
        if (!item) {
            qWarning() << component.errors();
            return {};
        }
        return item->property("text").toString();
    }

private slots:
    void init() { QmlWarnings::failTest(); }

    void initTestCase()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        ViewSingletons::provide(engine, &fileActions);
    }

    void comparesByName_data()
    {
        QTest::addColumn<QString>("qmlName");
        QTest::addColumn<QMetaEnum>("values");
        QTest::newRow("agent state") << QStringLiteral("AgentStates.AgentState") << QMetaEnum::fromType<AgentState>();
        QTest::newRow("builder phase") << QStringLiteral("BuilderPhases.BuilderPhase")
                                       << QMetaEnum::fromType<BuilderPhase>();
        QTest::newRow("file action phase") << QStringLiteral("FileActions") << QMetaEnum::fromType<FileActions::Phase>();
        QTest::newRow("resize mode") << QStringLiteral("FileActions") << QMetaEnum::fromType<FileActions::ResizeMode>();
    }

    void comparesByName()
    {
        QFETCH(QString, qmlName);
        QFETCH(QMetaEnum, values);
        QVERIFY(values.keyCount() > 1);
        for (int i = 0; i < values.keyCount(); ++i)
            QCOMPARE(textComparing(qmlName, values.key(i), values.value(i)), QString::fromLatin1(values.key(i)));
    }
};

HALVANE_TEST_GUI_MAIN(TestViewEnums)
#include "tst_viewenums.moc"
