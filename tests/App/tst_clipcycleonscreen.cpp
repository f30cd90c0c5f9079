// The clip cycler end to end on a real X server (a private Xvfb): the app as launched, three
// copies in its history, and a window of another program's kind holding the keyboard focus.
// xdotool holds Super+Shift, taps V three times and lets go of Shift only: the window receives
// the third-newest text through one plain Ctrl+V, or Ctrl+Shift+V when its WM_CLASS is a
// terminal's.

#include "App/AppDelegate.h"
#include "Notch/NotchModel.h"
#include "Platform/X11.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "TestHome.h"
#include "Widgets/ClipboardStore.h"
#include "XvfbTest.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QRasterWindow>

#include <xcb/xcb.h>

namespace {

// Pastes what the clipboard holds when it gets V with Ctrl, as a text editor does.
class Receiver final : public QRasterWindow {
public:
    QStringList pastes; // "Ctrl+V first"
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_V && (event->modifiers() & Qt::ControlModifier))
            pastes << QKeySequence(event->keyCombination()).toString() + u' ' + QGuiApplication::clipboard()->text();
    }
};

void setWindowClass(QWindow& window, const QByteArray& instance, const QByteArray& className)
{
    const QByteArray value = instance + '\0' + className + '\0';
    xcb_connection_t* c = X11::connection();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        quint32(value.size()), value.constData());
    xcb_flush(c);
}

// What a window manager does when the window takes the focus (Xvfb runs none).
void setActiveWindow(QWindow& window)
{
    xcb_connection_t* c = X11::connection();
    const QByteArray name("_NET_ACTIVE_WINDOW");
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return;
    const xcb_window_t id = xcb_window_t(window.winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_WINDOW, 32, 1, &id);
    xcb_flush(c);
    free(atom);
}

bool xdo(const char* words) { return xdotool(QString::fromLatin1(words).split(u' ')); }

} // namespace

class TestClipCycleOnScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AppDelegate> m_app;
    Receiver m_window;

private slots:
    void initTestCase()
    {
        QmlWarnings::failTest();
        Defaults::shared().setValue(QStringLiteral("onboarded"), true);
        Paths::ensureDirectories();
        m_app = std::make_unique<AppDelegate>();
        m_app->launch();
        QVERIFY(m_app->notch());
        QVERIFY(movePointerTo(960, 900));

        // Three copies, each seen by the history's poll before the next.
        for (const char* text : {"first", "second", "third"}) {
            const int before = int(m_app->clipboard().items().size());
            QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
            QTRY_COMPARE_WITH_TIMEOUT(int(m_app->clipboard().items().size()), before + 1, 3000);
        }

        m_window.resize(300, 200);
        m_window.setPosition(200, 600);
        m_window.show();
        m_window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
        setActiveWindow(m_window);
    }

    void cleanupTestCase() { m_app.reset(); }
    void init() { QmlWarnings::failTest(); }

    void pastesTheThirdNewest_data()
    {
        QTest::addColumn<QByteArray>("instance");
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QString>("keys");
        QTest::newRow("an editor") << QByteArray("gedit") << QByteArray("Gedit") << "Ctrl+V";
        QTest::newRow("a terminal") << QByteArray("xterm") << QByteArray("XTerm") << "Ctrl+Shift+V";
    }

    void pastesTheThirdNewest()
    {
        QFETCH(QByteArray, instance);
        QFETCH(QByteArray, className);
        QFETCH(QString, keys);
        setWindowClass(m_window, instance, className);
        m_window.pastes.clear();
        const QString third = m_app->clipboard().items().at(2).text;

        QVERIFY(xdo("keydown super+shift"));
        QVERIFY(xdo("key v"));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->model().clipCycle().has_value(), 3000);
        QVERIFY(xdo("key v"));
        QTRY_COMPARE(m_app->model().clipCycle().value_or(-1), 1);
        QVERIFY(xdo("key v"));
        QTRY_COMPARE(m_app->model().clipCycle().value_or(-1), 2);
        QVERIFY(m_app->model().expanded());
        QVERIFY(xdo("keyup shift"));

        QTRY_COMPARE_WITH_TIMEOUT(m_window.pastes, QStringList({keys + u' ' + third}), 3000);
        QVERIFY(!m_app->model().clipCycle());
        QCOMPARE(m_app->clipboard().items().first().text, third);
        QVERIFY(xdo("keyup super"));
        QTRY_VERIFY(!m_app->model().expanded());
        QTest::qWait(200);
        QCOMPARE(m_window.pastes.size(), 1); // exactly one paste
    }
};

HALVANE_XVFB_TEST_MAIN(QApplication, TestClipCycleOnScreen, QApplication::setQuitOnLastWindowClosed(false))
#include "tst_clipcycleonscreen.moc"
