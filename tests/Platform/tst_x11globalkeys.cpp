// Global keys on a private X server, fed the key events a held key produces.

#include "Platform/X11/X11.h"
#include "Platform/Keys/X11GlobalKeys.h"
#include "XvfbTest.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

const Qt::KeyboardModifiers kSuperShift = Qt::MetaModifier | Qt::ShiftModifier;

quint8 keycode(quint32 keysym)
{
    return quint8(XKeysymToKeycode(X11::native()->display(), KeySym(keysym)));
}

// Feeds one key event to the filter as the server would deliver it on the root window.
bool feed(X11GlobalKeys& keys, quint8 type, quint8 code, quint16 state, quint32 time)
{
    xcb_key_press_event_t event{};
    event.response_type = type;
    event.detail = code;
    event.time = time;
    event.root = X11::root();
    event.event = X11::root();
    event.state = state;
    return keys.nativeEventFilter("xcb_generic_event_t", &event, nullptr);
}

// Moves Super_L and Super_R to the modifier row `row` (0 = Shift … 7 = Mod5) of the server's map.
bool moveSuperTo(int row)
{
    xcb_connection_t* c = X11::connection();
    xcb_get_modifier_mapping_reply_t* reply = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (!reply)
        return false;
    const int per = reply->keycodes_per_modifier + 1; // one more slot for the moved keys
    QList<xcb_keycode_t> map(8 * per, 0);
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    const quint8 supers[] = {keycode(XK_Super_L), keycode(XK_Super_R)};
    for (int m = 0; m < 8; ++m)
        for (int i = 0; i < reply->keycodes_per_modifier; ++i) {
            const xcb_keycode_t k = codes[m * reply->keycodes_per_modifier + i];
            if (k != supers[0] && k != supers[1])
                map[m * per + i] = k;
        }
    std::free(reply);
    map[row * per + per - 1] = supers[0];
    xcb_set_modifier_mapping_reply_t* set
        = xcb_set_modifier_mapping_reply(c, xcb_set_modifier_mapping(c, quint8(per), map.constData()), nullptr);
    const bool ok = set && set->status == XCB_MAPPING_STATUS_SUCCESS;
    std::free(set);
    return ok;
}

} // namespace

class TestX11GlobalKeys : public QObject {
    Q_OBJECT

private slots:
    // X repeats a held key either as more presses or as a release and a press at one server time;
    // either way the combination fires once, and again only after a real release.
    void aHeldKeyFiresOnce()
    {
        X11GlobalKeys keys;
        QVERIFY(keys.grab(XK_v, kSuperShift));
        QSignalSpy spy(&keys, &GlobalKeys::pressed);
        const quint8 v = keycode(XK_v);
        const quint16 state = XCB_MOD_MASK_SHIFT | X11::superMask();

        QVERIFY(feed(keys, XCB_KEY_PRESS, v, state, 1000));
        QVERIFY(feed(keys, XCB_KEY_PRESS, v, state, 1500)); // repeat as another press
        QVERIFY(feed(keys, XCB_KEY_RELEASE, v, state, 1530));
        QVERIFY(feed(keys, XCB_KEY_PRESS, v, state, 1530)); // repeat as a release-and-press pair
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toUInt(), quint32(XK_v));

        QVERIFY(feed(keys, XCB_KEY_RELEASE, v, state, 1600)); // let go
        QVERIFY(feed(keys, XCB_KEY_PRESS, v, state, 1900));
        QCOMPARE(spy.count(), 2);

        // A release reported to a window of ours (the notch took the focus) still counts.
        xcb_key_release_event_t toOwnWindow{};
        toOwnWindow.response_type = XCB_KEY_RELEASE;
        toOwnWindow.detail = v;
        toOwnWindow.time = 1950;
        toOwnWindow.root = X11::root();
        toOwnWindow.event = X11::root() + 1;
        toOwnWindow.state = state;
        keys.nativeEventFilter("xcb_generic_event_t", &toOwnWindow, nullptr);
        QVERIFY(feed(keys, XCB_KEY_PRESS, v, state, 1980));
        QCOMPARE(spy.count(), 3);

        // Letting go of Super first: the release still belongs to the grabbed key.
        QVERIFY(feed(keys, XCB_KEY_RELEASE, v, XCB_MOD_MASK_SHIFT, 2000));
        QVERIFY(feed(keys, XCB_KEY_PRESS, v, state, 2300));
        QCOMPARE(spy.count(), 4);
        keys.ungrab(XK_v, kSuperShift);
    }

    // Where the keyboard map puts Super on another bit than Mod4, the grab and the presses use it.
    void superOnAnotherBit()
    {
        QVERIFY(moveSuperTo(5)); // Mod3
        QCOMPARE(X11::superMask(), quint16(XCB_MOD_MASK_3));
        X11GlobalKeys keys;
        QVERIFY(keys.grab(XK_v, kSuperShift));
        QSignalSpy spy(&keys, &GlobalKeys::pressed);
        const quint8 v = keycode(XK_v);
        QVERIFY(!feed(keys, XCB_KEY_PRESS, v, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4, 100));
        QCOMPARE(spy.count(), 0);
        QVERIFY(feed(keys, XCB_KEY_PRESS, v, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_3 | XCB_MOD_MASK_LOCK, 200));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).value<Qt::KeyboardModifiers>(), kSuperShift);
        keys.ungrab(XK_v, kSuperShift);
        QVERIFY(moveSuperTo(6)); // back on Mod4
        QCOMPARE(X11::superMask(), quint16(XCB_MOD_MASK_4));
    }
};

HALVANE_XVFB_TEST_MAIN(QGuiApplication, TestX11GlobalKeys)
#include "tst_x11globalkeys.moc"
