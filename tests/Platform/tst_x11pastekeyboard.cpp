// The clip cycler's keyboard on a private X server: held modifiers, and the paste a focused
// window receives while the user still holds Super and Shift.

#include "Platform/PasteKeyboard.h"
#include "Platform/X11/X11.h"
#include "Support/Defaults.h"
#include "XvfbTest.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QRasterWindow>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

class Receiver final : public QRasterWindow {
public:
    QStringList keys; // "Ctrl+V", "Ctrl+Shift+V", "Shift+Ins" as received
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_V || event->key() == Qt::Key_Insert)
            keys << QKeySequence(event->keyCombination()).toString();
    }
};

void fake(quint8 type, quint32 keysym)
{
    xcb_connection_t* c = X11::connection();
    const xcb_keycode_t code = XKeysymToKeycode(X11::native()->display(), keysym);
    xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
}

} // namespace

class TestX11PasteKeyboard : public QObject {
    Q_OBJECT

    Receiver m_window;

private slots:
    void initTestCase()
    {
        m_window.resize(200, 100);
        m_window.show();
        m_window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
        QVERIFY(PasteKeyboard::shared(Defaults::shared()).canType());
    }

    void seesSuperAndShiftHeld()
    {
        PasteKeyboard& keyboard = PasteKeyboard::shared(Defaults::shared());
        QVERIFY(!keyboard.superAndShiftHeld());
        fake(XCB_KEY_PRESS, XK_Super_L);
        fake(XCB_KEY_PRESS, XK_Shift_L);
        QTRY_VERIFY(keyboard.superAndShiftHeld());
        fake(XCB_KEY_RELEASE, XK_Shift_L); // Super alone isn't enough
        QTRY_VERIFY(!keyboard.superAndShiftHeld());
        fake(XCB_KEY_RELEASE, XK_Super_L);
    }

    // The user still holds Super and Shift when the paste is typed: it arrives as exactly the
    // combination asked for, not merged with what is held.
    void pastesExactlyTheCombinationAsked_data()
    {
        QTest::addColumn<PasteKeys::Stroke>("stroke");
        QTest::addColumn<QString>("received");
        QTest::newRow("application") << PasteKeys::Stroke::CtrlV << "Ctrl+V";
        QTest::newRow("terminal") << PasteKeys::Stroke::CtrlShiftV << "Ctrl+Shift+V";
        QTest::newRow("xterm") << PasteKeys::Stroke::ShiftInsert << "Shift+Ins";
    }

    void pastesExactlyTheCombinationAsked()
    {
        QFETCH(PasteKeys::Stroke, stroke);
        QFETCH(QString, received);
        m_window.keys.clear();
        fake(XCB_KEY_PRESS, XK_Super_L);
        fake(XCB_KEY_PRESS, XK_Shift_L);
        QTRY_VERIFY(PasteKeyboard::shared(Defaults::shared()).superAndShiftHeld());
        bool typed = false;
        PasteKeyboard::shared(Defaults::shared()).typePaste(stroke, [&typed](bool done) { typed = done; });
        QVERIFY(typed);
        QTRY_COMPARE(m_window.keys, QStringList{received});
        QTRY_VERIFY(!PasteKeyboard::shared(Defaults::shared()).superAndShiftHeld());
    }
};

HALVANE_XVFB_TEST_MAIN(QGuiApplication, TestX11PasteKeyboard)
#include "tst_x11pastekeyboard.moc"
