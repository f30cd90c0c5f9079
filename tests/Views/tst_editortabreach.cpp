// The screenshot editor from the keyboard: Tab reaches every control the pointer can use, empty
// and with a shot, and Space or Return on a drawn button does what its click does.

#include "Editor/EditorControls.h"
#include "Editor/EditorKeys.h"
#include "Editor/ShotDocument.h"
#include "Notch/NotchModel.h"
#include "Notch/SymbolImageProvider.h"
#include "Support/Defaults.h"
#include "TabReach.h"
#include "TestHome.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewSingletons.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <memory>

class TestEditorTabReach final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<ShotDocument> m_doc;
    std::unique_ptr<EditorControls> m_controls;
    std::unique_ptr<EditorKeys> m_keys;
    std::unique_ptr<NotchModel> m_model;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    // The editor's window as the app opens it, with the keyboard.
    QQuickWindow* open(bool withShot)
    {
        m_defaults = std::make_unique<Defaults>(m_dir.filePath(QStringLiteral("settings.json")));
        m_doc = std::make_unique<ShotDocument>(*m_defaults, ShotDocument::Options{});
        m_controls = std::make_unique<EditorControls>(*m_doc);
        m_keys = std::make_unique<EditorKeys>(*m_doc);
        m_model = std::make_unique<NotchModel>(Defaults::shared());
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        ViewSingletons::provide(*m_engine, m_doc.get());
        ViewSingletons::provide(*m_engine, m_controls.get());
        ViewSingletons::provide(*m_engine, m_keys.get());
        ViewSingletons::provide(*m_engine, m_model.get());
        QQmlComponent component(m_engine.get(), OffscreenRenderer::view(QStringLiteral("EditorWindow")));
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!m_window)
            return nullptr;
        m_window->setObjectName(QStringLiteral("editor"));
        if (withShot) {
            QImage shot(1600, 1000, QImage::Format_RGB32);
            shot.fill(QColor(40, 120, 200));
            m_doc->load(shot);
        }
        m_window->show();
        m_window->requestActivate();
        return QTest::qWaitForWindowActive(m_window.get()) ? m_window.get() : nullptr;
    }

private slots:
    void cleanup()
    {
        m_window.reset();
        m_engine.reset();
    }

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
        QVERIFY(int(m_doc->tool()) != picked);
        QTest::keyClick(window, Qt::Key(key));
        QCOMPARE(int(m_doc->tool()), picked);
    }
};

HALVANE_TEST_GUI_MAIN(TestEditorTabReach)
#include "tst_editortabreach.moc"
