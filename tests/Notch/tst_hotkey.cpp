/*
 * Checks a global hot key against a fake source of key presses: registering, refusal, its readable
 * name, and running its action. A key grabs its combination when it is constructed and gives it
 * back on unregister or destruction. Presses come back as a signal, and the matching key runs its
 * action on a later turn of the event loop, so the cases let the loop turn before they count.
 */
#include "Notch/HotKey.h"
#include "Platform/GlobalKeys.h"
#include "TestHome.h"

#include <X11/keysym.h>

namespace {

// A desktop where some combinations are already taken by another program.
class FakeKeys final : public GlobalKeys {
public:
    // A combination is matched as a whole, so a taken Ctrl+Alt+L leaves L free with other
    // modifiers. A refused grab leaves no trace in held.
    bool grab(quint32 keysym, Qt::KeyboardModifiers mods) override
    {
        if (taken.contains({keysym, mods}))
            return false;
        held.append({keysym, mods});
        return true;
    }
    void ungrab(quint32 keysym, Qt::KeyboardModifiers mods) override { held.removeAll(std::pair{keysym, mods}); }
    // Emits whether or not the combination is held, so ignoring a press after unregister is up to
    // the hot key itself.
    void press(quint32 keysym, Qt::KeyboardModifiers mods) { emit pressed(keysym, mods); }

    QList<std::pair<quint32, Qt::KeyboardModifiers>> taken;
    QList<std::pair<quint32, Qt::KeyboardModifiers>> held;
};

const Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

} // namespace

class TestHotKey : public QObject {
    Q_OBJECT

private slots:
    void idsCountUpAndRefusalsUseTheirs()
    {
        FakeKeys keys;
        keys.taken.append({quint32(XK_l), kCtrlAlt});
        HotKey first(
            XK_space, kCtrlAlt, [] {}, keys);
        HotKey refused(
            XK_l, kCtrlAlt, [] {}, keys);
        HotKey third(
            XK_v, Qt::MetaModifier | Qt::ShiftModifier, [] {}, keys);
        // A refused key uses up an id too: if the first gets 1, the refused one gets 2 and the
        // third 3. Comparing with the first keeps the case free of the starting value.
        QCOMPARE(refused.id(), first.id() + 1);
        QCOMPARE(third.id(), first.id() + 2);
        QVERIFY(first.registered());
        QVERIFY(!refused.registered());
        QCOMPARE(third.text(), QStringLiteral("Super+Shift+V"));
    }

    void textNamesTheKey_data()
    {
        QTest::addColumn<quint32>("keysym");
        // Modifiers travel as a plain int and are turned back into flags where the key is built.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("letter") << quint32(XK_l) << int(kCtrlAlt) << "Ctrl+Alt+L";
        QTest::newRow("space") << quint32(XK_space) << int(kCtrlAlt) << "Ctrl+Alt+Space";
        QTest::newRow("right") << quint32(XK_Right) << int(Qt::MetaModifier | Qt::ShiftModifier) << "Super+Shift+Right";
        QTest::newRow("left") << quint32(XK_Left) << int(Qt::MetaModifier) << "Super+Left";
        QTest::newRow("up") << quint32(XK_Up) << int(Qt::ShiftModifier) << "Shift+Up";
        QTest::newRow("down") << quint32(XK_Down) << int(Qt::ShiftModifier) << "Shift+Down";
        QTest::newRow("escape") << quint32(XK_Escape) << int(Qt::MetaModifier | Qt::ShiftModifier) << "Super+Shift+Escape";
    }

    void textNamesTheKey()
    {
        QFETCH(quint32, keysym);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        FakeKeys keys;
        HotKey key(
            keysym, Qt::KeyboardModifiers(modifiers), [] {}, keys);
        QCOMPARE(key.text(), text);
    }

    void pressRunsTheActionLater()
    {
        FakeKeys keys;
        int toggles = 0;
        int others = 0;
        HotKey toggle(
            XK_space, kCtrlAlt, [&] { ++toggles; }, keys);
        HotKey other(
            XK_l, kCtrlAlt, [&] { ++others; }, keys);
        keys.press(XK_space, kCtrlAlt);
        QCOMPARE(toggles, 0); // not inside the source's handling
        QTRY_COMPARE(toggles, 1);
        QCOMPARE(others, 0);
        keys.press(XK_space, Qt::ControlModifier); // another combination
        // Gives a wrongly queued action the chance to run, without which the unchanged count would
        // prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(toggles, 1);
    }

    void unregisteredKeysNeverFire()
    {
        FakeKeys keys;
        int count = 0;
        HotKey key(
            XK_space, kCtrlAlt, [&] { ++count; }, keys);
        key.unregister();
        QVERIFY(!key.registered());
        QVERIFY(keys.held.isEmpty());
        keys.press(XK_space, kCtrlAlt);
        QCoreApplication::processEvents();
        QCOMPARE(count, 0);
        {
            HotKey gone(
                XK_space, kCtrlAlt, [&] { ++count; }, keys);
        }
        QVERIFY(keys.held.isEmpty()); // dropping a key gives its grab back
    }
};

HALVANE_TEST_MAIN(TestHotKey)
#include "tst_hotkey.moc"
