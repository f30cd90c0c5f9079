// The clip cycler end to end on a real X server (a private Xvfb with openbox): the app as
// launched, three copies in its history, and the window the user types in holding the keyboard
// focus: a text field, the same field in a window of a code editor's class, the real xterm and a
// real terminal built on VTE. xdotool holds Super+Shift, taps V three times and lets go of Shift
// only: the third-newest text arrives in the window, once, pasted with the keys its program takes.

#include "App/AppDelegate.h"
#include "Notch/NotchModel.h"
#include "Openbox.h"
#include "Platform/Clipboard/FrontApplication.h"
#include "Platform/X11/X11.h"
#include "Platform/X11/X11Ewmh.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "TestHome.h"
#include "Widgets/ClipboardStore.h"
#include "XvfbTest.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <xcb/xcb.h>

namespace {

void setWindowClass(QWidget& widget, const QByteArray& instance, const QByteArray& className)
{
    const QByteArray value = instance + '\0' + className + '\0';
    xcb_connection_t* c = X11::connection();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(widget.winId()), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        quint32(value.size()), value.constData());
    xcb_flush(c);
}

// The class of the window the window manager made active.
QString activeClass()
{
    const auto names = FrontApplication::windowClass(X11Ewmh::activeWindow());
    return names ? names->first : QString();
}

bool xdo(const char* words) { return xdotool(QString::fromLatin1(words).split(u' ')); }

} // namespace

class TestClipCycleOnScreen : public QObject {
    Q_OBJECT
    QProcess m_wm;
    std::unique_ptr<AppDelegate> m_app;

private slots:
    void initTestCase()
    {
        QmlWarnings::failTest();
        QVERIFY(startOpenbox(m_wm));
        Defaults::shared().setValue(QStringLiteral("onboarded"), true);
        Paths::ensureDirectories();
        m_app = std::make_unique<AppDelegate>();
        m_app->launch();
        QVERIFY(m_app->notch());
        QVERIFY(movePointerTo(960, 900));

        // Three copies, each seen by the history's poll before the next.
        for (const char* text : {"first", "second", "third"}) {
            const int before = int(m_app->store<ClipboardStore>().items().size());
            QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
            QTRY_COMPARE_WITH_TIMEOUT(int(m_app->store<ClipboardStore>().items().size()), before + 1, 3000);
        }
    }

    void cleanupTestCase()
    {
        m_app.reset();
        m_wm.terminate();
        m_wm.waitForFinished(3000);
    }
    void init() { QmlWarnings::failTest(); }

    // The window classes: empty for a text field of this process, or the terminal to start.
    void pastesTheThirdNewest_data()
    {
        QTest::addColumn<QByteArray>("instance");
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QString>("terminal");
        QTest::newRow("a text field") << QByteArray("gedit") << QByteArray("Gedit") << QString();
        QTest::newRow("a code editor's window") << QByteArray("code") << QByteArray("Code") << QString();
        QTest::newRow("xterm") << QByteArray("xterm") << QByteArray("XTerm") << "xterm";
        QTest::newRow("a VTE terminal") << QByteArray("lxterminal") << QByteArray("Lxterminal") << "lxterminal";
    }

    void pastesTheThirdNewest()
    {
        QFETCH(QByteArray, instance);
        QFETCH(QByteArray, className);
        QFETCH(QString, terminal);

        // The window the user types in, active: a field, or a terminal whose shell hands every
        // byte typed, at once, to a file.
        QLineEdit field;
        QProcess program;
        const QString typed = TestHome::path() + QStringLiteral("/typed-") + QString::fromLatin1(instance);
        if (terminal.isEmpty()) {
            field.setGeometry(200, 600, 300, 40);
            field.show();
            setWindowClass(field, instance, className);
            field.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&field));
        } else {
            const QString shell = QStringLiteral("stty -icanon -echo; exec cat > '%1'").arg(typed);
            program.start(terminal, {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"), shell});
            QVERIFY(program.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(typed), 15000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(activeClass(), QString::fromLatin1(instance), 10000);
        const auto arrived = [&] {
            if (terminal.isEmpty())
                return field.text();
            QFile file(typed);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        const QString third = m_app->store<ClipboardStore>().items().at(2).text;

        QVERIFY(xdo("keydown super+shift"));
        QVERIFY(xdo("key v"));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->store<NotchModel>().clipCycle().has_value(), 3000);
        QVERIFY(xdo("key v"));
        QTRY_COMPARE(m_app->store<NotchModel>().clipCycle().value_or(-1), 1);
        QVERIFY(xdo("key v"));
        QTRY_COMPARE(m_app->store<NotchModel>().clipCycle().value_or(-1), 2);
        QVERIFY(m_app->store<NotchModel>().expanded());
        QVERIFY(xdo("keyup shift"));

        QTRY_COMPARE_WITH_TIMEOUT(arrived(), third, 5000);
        QVERIFY(!m_app->store<NotchModel>().clipCycle());
        QCOMPARE(m_app->store<ClipboardStore>().items().first().text, third);
        QVERIFY(xdo("keyup super"));
        QTRY_VERIFY(!m_app->store<NotchModel>().expanded());
        // Exactly one paste: a key typed after the notch closed, which lands behind any paste the
        // app sent before it, arrives after the one paste and nothing else.
        QVERIFY(xdo("key z"));
        QTRY_VERIFY_WITH_TIMEOUT(arrived().endsWith(QLatin1Char('z')), 5000);
        QCOMPARE(arrived(), third + QLatin1Char('z'));

        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            QVERIFY(program.waitForFinished(5000));
        }
    }
};

HALVANE_XVFB_TEST_MAIN(QApplication, TestClipCycleOnScreen, QApplication::setQuitOnLastWindowClosed(false))
#include "tst_clipcycleonscreen.moc"
