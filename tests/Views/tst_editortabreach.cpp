// The screenshot editor from the keyboard: Tab reaches every control the pointer can use, empty
// and with a shot, and Space or Return on a drawn button does what its click does.

#include "QmlWarnings.h"
#include "TabReach.h"
#include "EditorWindowRig.h"
#include "TestHome.h"

#include <QImage>

class TestEditorTabReach final : public QObject {
    Q_OBJECT

    EditorWindowRig m_editor;

    // The editor's window as the app opens it, with the keyboard.
    QQuickWindow* open(bool withShot)
    {
        if (!m_editor.make())
            return nullptr;
        if (withShot) {
            QImage shot(1600, 1000, QImage::Format_RGB32);
            shot.fill(QColor(40, 120, 200));
            m_editor.doc->load(shot);
        }
        m_editor.window->show();
        m_editor.window->requestActivate();
        return QTest::qWaitForWindowActive(m_editor.window.get()) ? m_editor.window.get() : nullptr;
    }

private slots:
    void init() { QmlWarnings::failTest(); }

    void cleanup() { m_editor.close(); }

    void tabReachesEveryControl_data()
    {
        QTest::addColumn<bool>("withShot");
        QTest::newRow("empty") << false;
        QTest::newRow("with a shot") << true;
    }
    void tabReachesEveryControl()
    {
        QFETCH(bool, withShot);
        QQuickWindow* window = open(withShot);
        QVERIFY(window);
        const QStringList missed = TabReach::missed(window);
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("Tab never reaches: ") + missed.join(QStringLiteral("; "))));
    }

    // A tool of the palette, reached by Tab, is picked with Space and with Return.
    void toolsTakeSpaceAndReturn_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("picked");
        QTest::newRow("rectangle, Space") << "tool_Rectangle" << int(Qt::Key_Space) << int(Shot::Tool::rect);
        QTest::newRow("text, Return") << "tool_Text" << int(Qt::Key_Return) << int(Shot::Tool::text);
    }
    void toolsTakeSpaceAndReturn()
    {
        QFETCH(QString, tool);
        QFETCH(int, key);
        QFETCH(int, picked);
        QQuickWindow* window = open(true);
        QVERIFY(window);
        const auto inTool = [&] {
            for (QQuickItem* at = window->activeFocusItem(); at; at = at->parentItem())
                if (at->objectName() == tool)
                    return true;
            return false;
        };
        for (int press = 0; press < 200 && !inTool(); ++press)
            QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY2(inTool(), "Tab reaches the tool");
        QVERIFY(int(m_editor.doc->tool()) != picked);
        QTest::keyClick(window, Qt::Key(key));
        QCOMPARE(int(m_editor.doc->tool()), picked);
    }
};

HALVANE_TEST_GUI_MAIN(TestEditorTabReach)
#include "tst_editortabreach.moc"
