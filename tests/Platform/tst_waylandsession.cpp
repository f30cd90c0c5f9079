// The start-up's choice of where the notch lives, from what the session offers, and what the
// keys page tells the user of each desktop about global keys.

#include "Platform/Keys/DesktopShortcut.h"
#include "Platform/Wayland/WaylandSession.h"
#include "TestHome.h"

#include <utility>

#include <QTest>

using WaylandSession::Notch;
using Desktop = DesktopShortcut::Desktop;

Q_DECLARE_METATYPE(Notch)
Q_DECLARE_METATYPE(Desktop)

class TestWaylandSession : public QObject {
    Q_OBJECT
private slots:
    void choice_data()
    {
        QTest::addColumn<QByteArray>("forced");
        QTest::addColumn<bool>("display");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<bool>("layerShell");
        QTest::addColumn<Notch>("notch");
        QTest::addColumn<QByteArray>("qpa");
        // Plain X11 stays as it was, and says nothing.
        QTest::newRow("x11") << QByteArray() << true << false << false << Notch::X11 << QByteArray("xcb");
        // sway, KWin: a layer surface, even with XWayland beside it.
        QTest::newRow("layer shell") << QByteArray() << true << true << true << Notch::LayerShell
                                     << QByteArray("wayland");
        QTest::newRow("layer shell, no XWayland")
            << QByteArray() << false << true << true << Notch::LayerShell << QByteArray("wayland");
        // GNOME: no layer shell, so XWayland.
        QTest::newRow("no layer shell") << QByteArray() << true << true << false << Notch::XWayland
                                        << QByteArray("xcb");
        QTest::newRow("neither") << QByteArray() << false << true << false << Notch::None
                                 << QByteArray("wayland;offscreen");
        QTest::newRow("no display") << QByteArray() << false << false << false << Notch::None
                                    << QByteArray("offscreen");
        // Forced.
        QTest::newRow("forced x11") << QByteArray("x11") << true << true << true << Notch::XWayland
                                    << QByteArray("xcb");
        QTest::newRow("forced x11 without X") << QByteArray("x11") << false << true << true << Notch::None
                                              << QByteArray("offscreen");
        QTest::newRow("forced wayland") << QByteArray("wayland") << true << true << false << Notch::None
                                        << QByteArray("wayland;offscreen");
        QTest::newRow("forced wayland, layer shell")
            << QByteArray("wayland") << true << true << true << Notch::LayerShell << QByteArray("wayland");
        QTest::newRow("forced wayland without Wayland")
            << QByteArray("wayland") << true << false << false << Notch::X11 << QByteArray("xcb");
    }

    void choice()
    {
        QFETCH(QByteArray, forced);
        QFETCH(bool, display);
        QFETCH(bool, wayland);
        QFETCH(bool, layerShell);
        const WaylandSession::Choice c = WaylandSession::choose({forced, display, wayland, layerShell});
        QTEST(c.notch, "notch");
        QTEST(c.qpa, "qpa");
        // Every Wayland session is told once where its notch went; plain X11 stays quiet.
        QCOMPARE(c.line.isEmpty(), c.notch == Notch::X11);
    }

    void desktops_data()
    {
        QTest::addColumn<Notch>("notch");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<Desktop>("desktop");
        QTest::newRow("x11 gnome") << Notch::X11 << false << QByteArray("GNOME") << Desktop::X11;
        QTest::newRow("xwayland gnome") << Notch::XWayland << true << QByteArray("ubuntu:GNOME") << Desktop::Gnome;
        QTest::newRow("sway") << Notch::LayerShell << true << QByteArray("sway") << Desktop::Sway;
        QTest::newRow("plasma") << Notch::LayerShell << true << QByteArray("KDE") << Desktop::Kde;
        QTest::newRow("labwc") << Notch::LayerShell << true << QByteArray("wlroots") << Desktop::Other;
        QTest::newRow("no notch") << Notch::None << true << QByteArray() << Desktop::Other;
    }

    void desktops()
    {
        QFETCH(Notch, notch);
        QFETCH(bool, wayland);
        QFETCH(QByteArray, current);
        QTEST(DesktopShortcut::detect(notch, wayland, current), "desktop");
    }

    // The keys page: nothing on X11, where the app's own keys work; elsewhere the command, and
    // the desktop's own way to bind it.
    void advice()
    {
        const QString command = QStringLiteral("halvane halvane://toggle");
        QVERIFY(DesktopShortcut::advice(Desktop::X11, command).note.isEmpty());
        // Bound through the desktop's shortcuts portal: said so, with nothing to paste or add.
        const auto portal = DesktopShortcut::advice(Desktop::Portal, command);
        QVERIFY(portal.note.contains(QStringLiteral("desktop's global shortcuts")));
        QVERIFY(portal.bindLine.isEmpty() && !portal.canAdd);
        const auto sway = DesktopShortcut::advice(Desktop::Sway, command);
        QCOMPARE(sway.bindLine, QStringLiteral("bindsym Ctrl+Alt+Space exec halvane halvane://toggle"));
        QVERIFY(!sway.canAdd);
        const auto gnome = DesktopShortcut::advice(Desktop::Gnome, command);
        QVERIFY(gnome.canAdd);
        QVERIFY(gnome.bindLine.isEmpty());
        for (const Desktop d : {Desktop::Gnome, Desktop::Sway, Desktop::Kde, Desktop::Other}) {
            const QString note = DesktopShortcut::advice(d, command).note;
            QVERIFY2(note.contains(QStringLiteral("desktop owns global keys")), qPrintable(note));
            if (d != Desktop::Sway)
                QVERIFY2(note.contains(QStringLiteral("`halvane halvane://toggle`")), qPrintable(note));
        }
        // The Clipboard page's line for the cycler's key: sway's binding as a line to copy.
        const QString cycle = QStringLiteral("halvane halvane://cycle");
        QVERIFY(DesktopShortcut::cycleAdvice(Desktop::X11, cycle).isEmpty());
        QVERIFY(DesktopShortcut::cycleAdvice(Desktop::Sway, cycle)
                    .contains(QStringLiteral("`bindsym Mod4+Shift+v exec halvane halvane://cycle`")));
        QVERIFY(DesktopShortcut::cycleAdvice(Desktop::Gnome, cycle).contains(QStringLiteral("run `halvane halvane://cycle`")));
        // Where the portal binds it there is nothing to bind, but the cycle still pastes once the steps rest.
        QCOMPARE(DesktopShortcut::cycleAdvice(Desktop::Portal, cycle),
                 QStringLiteral("Press Super+Shift+V: each press steps to an older item, and the item shown is pasted a "
                                "moment after the last press."));
        // The Clipboard tab's help on the cycler's key: released to paste on X11, a step a press
        // where the portal binds it, nothing bound on the other desktops until the user binds it.
        QCOMPARE(DesktopShortcut::cycleTip(Desktop::X11),
                 QStringLiteral("Hold Super+Shift and tap V anywhere to step through history; release to paste"));
        QCOMPARE(DesktopShortcut::cycleTip(Desktop::Portal),
                 QStringLiteral("Press Super+Shift+V anywhere to step through history; the item shown is pasted 0.8 s "
                                "after the last press"));
        for (const Desktop d : {Desktop::Sway, Desktop::Gnome, Desktop::Kde, Desktop::Other})
            QCOMPARE(DesktopShortcut::cycleTip(d),
                     QStringLiteral("Not bound on this desktop until you bind a key to it (Settings › Clipboard says "
                                    "how); then each press steps to an older item, and the item shown is pasted 0.8 s "
                                    "after the last press"));
    }

    // The cycle badge's key caps show only where something takes the key, as its help says.
    void cycleKeysFollowWhatIsBound_data()
    {
        QTest::addColumn<Desktop>("desktop");
        QTest::addColumn<QStringList>("keys");
        const QStringList bound{QStringLiteral("Super"), QStringLiteral("Shift"), QStringLiteral("V")};
        QTest::newRow("x11") << Desktop::X11 << bound;
        QTest::newRow("portal") << Desktop::Portal << bound;
        for (const auto& [name, desktop] : {std::pair{"sway", Desktop::Sway}, std::pair{"gnome", Desktop::Gnome},
                                            std::pair{"kde", Desktop::Kde}, std::pair{"other", Desktop::Other}})
            QTest::newRow(name) << desktop << QStringList();
    }

    void cycleKeysFollowWhatIsBound()
    {
        QFETCH(Desktop, desktop);
        QTEST(DesktopShortcut::cycleKeys(desktop), "keys");
        QCOMPARE(DesktopShortcut::cycleTip(desktop).startsWith(QStringLiteral("Not bound")),
                 DesktopShortcut::cycleKeys(desktop).isEmpty());
    }

    // GNOME's list of custom keybindings as gsettings prints it, empty or not.
    void gsettingsLists()
    {
        QCOMPARE(DesktopShortcut::parseList(QStringLiteral("@as []")), QStringList());
        const QStringList two{QStringLiteral("/a/custom0/"), QStringLiteral("/a/halvane-toggle/")};
        QCOMPARE(DesktopShortcut::parseList(QStringLiteral("['/a/custom0/', '/a/halvane-toggle/']")), two);
        QCOMPARE(DesktopShortcut::parseList(DesktopShortcut::printList(two)), two);
        QCOMPARE(DesktopShortcut::printList({}), QStringLiteral("[]"));
    }
};

HALVANE_TEST_MAIN(TestWaylandSession)
#include "tst_waylandsession.moc"
