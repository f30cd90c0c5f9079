// A user setting bound in two views (through the General pane's model): one write through either view, or a write of the settings
// file by another process, reaches both.

#include "QmlWarnings.h"
#include "Settings/SettingsPanes.h"
#include "Support/Defaults.h"
#include "Support/Settings/NotchSettings.h"
#include "TestHome.h"
#include "Views/ViewSingletons.h"

#include <QQmlComponent>
#include <QQmlEngine>

class TestUserSetting : public QObject {
    Q_OBJECT

private slots:
    void init() { QmlWarnings::failTest(); }

    void twoViewsFollowEveryWriter()
    {
        const std::unique_ptr<SettingsPanes> panes(
            SettingsPanes::withoutApp(Defaults::shared(), nullptr, nullptr, nullptr, nullptr));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Links the views' module, whose plugin the views' library imports.
        QVERIFY(!ViewSingletons::instance(&engine, QObject::staticMetaObject));
        ViewSingletons::provide(engine, panes.get());
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Halvane
            Item {
                id: root
                property alias first: firstView.text
                property alias second: secondView.text
                readonly property GeneralPaneModel writer: SettingsPanes.general(root, null)
                readonly property GeneralPaneModel secondPane: SettingsPanes.general(root, null)
                Text { id: firstView; text: root.writer.notchDisplay }
                Text { id: secondView; text: root.secondPane.notchDisplay }
            })",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        // The table's default stands while the key is absent.
        QCOMPARE(root->property("first").toString(), QStringLiteral("follow"));

        QObject* writer = root->property("writer").value<QObject*>();
        QVERIFY(writer->setProperty("notchDisplay", QStringLiteral("builtin")));
        QCOMPARE(root->property("second").toString(), QStringLiteral("builtin"));
        QCOMPARE(Defaults::shared().get(Settings::notchDisplay), QStringLiteral("builtin"));

        // Another process writes the file.
        Defaults other(Defaults::defaultFilePath());
        other.set(Settings::notchDisplay, QStringLiteral("elsewhere"));
        QTRY_COMPARE(root->property("first").toString(), QStringLiteral("elsewhere"));
        QCOMPARE(root->property("second").toString(), QStringLiteral("elsewhere"));
    }
};

HALVANE_TEST_GUI_MAIN(TestUserSetting)
#include "tst_usersetting.moc"
