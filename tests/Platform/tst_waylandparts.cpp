// The Wayland pieces that need no compositor: which type a copy's text is read as, the keys a
// paste types and the keyboard it types them on, what captures once the portal didn't, slurp's
// answer as grim gets it, the pixel of grim's copy of the screen at the point picked in slurp,
// and the messages that ask sway to focus a process's window.

#include "Platform/Screen/ColorSampler.h"
#include "Platform/Compositors/CompositorFocus.h"
#include "Platform/Compositors/KWinFocus.h"
#include "Platform/PasteKeyboard.h"
#include "Platform/PasteKeys.h"
#include "Platform/Screen/RegionCapture.h"
#include "Platform/Wayland/WaylandDesktop.h"
#include "TestHome.h"
#include "TestPaths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstring>

using Fallback = RegionCapture::Fallback;
using Stroke = PasteKeys::Stroke;
using Keys = QList<uint32_t>;
using Kind = PasteKeyboard::Kind;

Q_DECLARE_METATYPE(Fallback)
Q_DECLARE_METATYPE(Stroke)
Q_DECLARE_METATYPE(Kind)

class TestWaylandParts : public QObject {
    Q_OBJECT
private slots:
    void textType_data()
    {
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("utf-8 first") << QStringList{"TEXT", "text/plain", "text/plain;charset=utf-8"}
                                     << "text/plain;charset=utf-8";
        QTest::newRow("X names") << QStringList{"TARGETS", "UTF8_STRING", "STRING"} << "UTF8_STRING";
        QTest::newRow("another charset") << QStringList{"image/png", "text/plain;charset=iso-8859-1"}
                                         << "text/plain;charset=iso-8859-1";
        QTest::newRow("no text") << QStringList{"image/png", "text/uri-list-not"} << "";
        QTest::newRow("nothing") << QStringList{} << "";
    }
    void textType()
    {
        QFETCH(QStringList, offered);
        QFETCH(QString, chosen);
        QCOMPARE(ClipboardCopy::textType(offered), chosen);
    }

    // X's STRING is Latin-1; the rest is read as UTF-8, less the NUL some programs end it with.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF8_STRING") << QByteArray("caf\xc3\xa9") << "UTF8_STRING" << QStringLiteral("caf\u00e9");
        QTest::newRow("STRING") << QByteArray("caf\xe9") << "STRING" << QStringLiteral("caf\u00e9");
        QTest::newRow("ending NUL") << QByteArray("abc\0", 4) << "text/plain;charset=utf-8" << QStringLiteral("abc");
        QTest::newRow("NUL inside kept") << QByteArray("a\0b", 3) << "text/plain" << QStringLiteral("a") + QChar(0) + u'b';
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        QFETCH(QString, text);
        QCOMPARE(ClipboardCopy::decode(bytes, type), text);
    }

    void keymapIsOneNulTerminatedText()
    {
        const QByteArray map = WaylandDesktop::keymap();
        QVERIFY(map.endsWith('\0'));
        QCOMPARE(map.count('\0'), 1);
        QVERIFY(map.startsWith("xkb_keymap {"));
    }

    // The terminal table decides the stroke for a Wayland application id too, and each stroke
    // is its keys in Linux input codes (the virtual keyboard) and in keysyms (the portal's),
    // modifiers first.
    void waylandStrokes_data()
    {
        QTest::addColumn<QString>("appId");
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<Keys>("keysyms");
        const Keys ctrlShiftV{0xffe3, 0xffe1, 'v'};
        QTest::newRow("foot") << "foot" << Keys{29, 42, 47} << ctrlShiftV;
        QTest::newRow("GNOME Terminal") << "org.gnome.Terminal" << Keys{29, 42, 47} << ctrlShiftV;
        QTest::newRow("an X terminal through XWayland") << "XTerm" << Keys{42, 110} << Keys{0xffe1, 0xff63};
        QTest::newRow("an editor") << "org.gnome.TextEditor" << Keys{29, 47} << Keys{0xffe3, 'v'};
        QTest::newRow("no window") << "" << Keys{29, 47} << Keys{0xffe3, 'v'};
    }
    void waylandStrokes()
    {
        QFETCH(QString, appId);
        QFETCH(Keys, keys);
        QFETCH(Keys, keysyms);
        const Stroke stroke = PasteKeys::forWindowClass(appId, appId);
        QCOMPARE(PasteKeys::evdevKeys(stroke), keys);
        QCOMPARE(PasteKeys::keysyms(stroke), keysyms);
    }

    // The keyboard a paste is typed on: the compositor's own, else on a Wayland desktop the
    // portal's, else XTest (on XWayland it reaches X windows only), else none.
    void pasteKeyboardChoice_data()
    {
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<bool>("virtualKeyboard");
        QTest::addColumn<bool>("portal");
        QTest::addColumn<bool>("x11");
        QTest::addColumn<Kind>("chosen");
        QTest::newRow("sway") << true << true << true << true << Kind::VirtualKeyboard;
        QTest::newRow("sway without XWayland or portal") << true << true << false << false << Kind::VirtualKeyboard;
        QTest::newRow("GNOME with XWayland") << true << false << true << true << Kind::Portal;
        QTest::newRow("KDE without XWayland") << true << false << true << false << Kind::Portal;
        QTest::newRow("portal without RemoteDesktop") << true << false << false << true << Kind::X11;
        QTest::newRow("X11 session with a portal") << false << false << true << true << Kind::X11;
        QTest::newRow("Wayland with nothing") << true << false << false << false << Kind::Nothing;
        QTest::newRow("no display") << false << false << false << false << Kind::Nothing;
    }
    void pasteKeyboardChoice()
    {
        QFETCH(bool, wayland);
        QFETCH(bool, virtualKeyboard);
        QFETCH(bool, portal);
        QFETCH(bool, x11);
        QFETCH(Kind, chosen);
        PasteKeyboard::Offers offers;
        offers.waylandSession = wayland;
        offers.virtualKeyboard = virtualKeyboard;
        offers.portalKeyboard = portal;
        offers.x11 = x11;
        QCOMPARE(PasteKeyboard::choose(offers), chosen);
    }

    void captureFallback_data()
    {
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<bool>("screencopy");
        QTest::addColumn<bool>("tools");
        QTest::addColumn<Fallback>("fallback");
        QTest::newRow("X11") << false << false << false << Fallback::X11Tools;
        QTest::newRow("sway with grim and slurp") << true << true << true << Fallback::Grim;
        QTest::newRow("sway without them") << true << true << false << Fallback::None;
        // GNOME: no screencopy, so grim can't, and the X tools see no Wayland window.
        QTest::newRow("GNOME") << true << false << true << Fallback::None;
    }
    void captureFallback()
    {
        QFETCH(bool, wayland);
        QFETCH(bool, screencopy);
        QFETCH(bool, tools);
        QFETCH(Fallback, fallback);
        QCOMPARE(RegionCapture::fallback(wayland, screencopy, tools), fallback);
    }

    void missingToolsNamesWhatToInstall()
    {
        QVERIFY(RegionCapture::missingTools(true, true).contains("install grim and slurp"));
        QVERIFY(RegionCapture::missingTools(true, false).contains("portal"));
        QVERIFY(RegionCapture::missingTools(false, false).contains("maim"));
    }

    void slurpRegion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("region");
        QTest::newRow("region") << "100,200 300x40\n"
                                << "100,200 300x40";
        QTest::newRow("point") << "5,6 1x1"
                               << "5,6 1x1";
        QTest::newRow("left of the first output") << "-1920,0 10x10"
                                                  << "-1920,0 10x10";
        QTest::newRow("cancelled") << ""
                                   << "";
        QTest::newRow("anything else") << "100,200 300x40; rm -rf ~"
                                       << "";
        QTest::newRow("an option") << "-o out 1x1"
                                   << "";
    }
    void slurpRegion()
    {
        QFETCH(QString, answer);
        QFETCH(QString, region);
        QCOMPARE(RegionCapture::slurpRegion(answer).value_or(QString()), region);
    }

    // grim copies every output into one picture over the layout's bounding box, at the largest
    // output's scale; slurp answers in the layout's logical pixels, left of or above 0 too.
    void grabbedPixel_data()
    {
        QTest::addColumn<QRect>("layout");
        QTest::addColumn<QSize>("grabSize");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QPoint>("pixel"); // where the grab has the colour picked; (-1, -1) for none
        QTest::newRow("one output") << QRect(0, 0, 1920, 1080) << QSize(1920, 1080) << "289,96 1x1\n"
                                    << QPoint(289, 96);
        QTest::newRow("output left of the first")
            << QRect(-1920, 0, 3840, 1080) << QSize(3840, 1080) << "-1000,5 1x1" << QPoint(920, 5);
        QTest::newRow("scale 2") << QRect(0, 0, 100, 50) << QSize(200, 100) << "10,20 1x1" << QPoint(20, 40);
        QTest::newRow("a region, not a point")
            << QRect(0, 0, 100, 50) << QSize(100, 50) << "10,20 5x5" << QPoint(-1, -1);
        QTest::newRow("cancelled") << QRect(0, 0, 100, 50) << QSize(100, 50) << "" << QPoint(-1, -1);
        QTest::newRow("outside the grab") << QRect(0, 0, 100, 50) << QSize(100, 50) << "100,0 1x1" << QPoint(-1, -1);
    }
    void grabbedPixel()
    {
        QFETCH(QRect, layout);
        QFETCH(QSize, grabSize);
        QFETCH(QString, answer);
        QFETCH(QPoint, pixel);
        QImage grab(grabSize, QImage::Format_RGB32);
        grab.fill(Qt::white);
        const QColor picked(37, 150, 190);
        if (pixel.x() >= 0) {
            grab.setPixelColor(pixel, picked);
            // A pick a pixel off either way gives white.
            QCOMPARE(ColorSampler::grabbedPixel(grab, layout, answer), std::optional<QColor>(picked));
        } else {
            QCOMPARE(ColorSampler::grabbedPixel(grab, layout, answer), std::nullopt);
        }
    }

    void focusMessages()
    {
        QCOMPARE(CompositorFocus::focusCommand(4242), QByteArray("[pid=4242] focus"));
        const QByteArray m = CompositorFocus::message(0, "[pid=7] focus");
        QCOMPARE(m.left(6), QByteArray("i3-ipc"));
        quint32 length = 0, type = 1;
        std::memcpy(&length, m.constData() + 6, 4);
        std::memcpy(&type, m.constData() + 10, 4);
        QCOMPARE(length, quint32(13));
        QCOMPARE(type, quint32(0));
        QCOMPARE(m.mid(14), QByteArray("[pid=7] focus"));
    }

    void focusReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("focused");
        QTest::newRow("focused") << QByteArray(R"([{"success": true}])") << true;
        QTest::newRow("no such window")
            << QByteArray(R"([{"success": false, "parse_error": false, "error": "No matching node."}])") << false;
        QTest::newRow("empty") << QByteArray("[]") << false;
        QTest::newRow("not JSON") << QByteArray("oops") << false;
    }
    void focusReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, focused);
        QCOMPARE(CompositorFocus::succeeded(reply), focused);
    }

    // The IPC's stream cut into messages as they arrive, whole or in pieces; only a window's
    // focus event counts as the user focusing a window.
    void focusEvents_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<bool>>("focus");
        QTest::addColumn<int>("leftOver");
        const QByteArray reply = CompositorFocus::message(2, R"({"success": true})");
        const QByteArray focus = CompositorFocus::message(0x80000003, R"({"change": "focus", "container": {}})");
        const QByteArray title = CompositorFocus::message(0x80000003, R"({"change": "title", "container": {}})");
        const QByteArray workspace = CompositorFocus::message(0x80000000, R"({"change": "focus"})");
        QTest::newRow("answer, then a focus") << reply + focus << QList<bool>{false, true} << 0;
        QTest::newRow("other changes") << title + workspace << QList<bool>{false, false} << 0;
        QTest::newRow("half a header") << focus.left(9) << QList<bool>{} << 9;
        QTest::newRow("a payload cut short") << focus + focus.left(focus.size() - 3) << QList<bool>{true}
                                             << int(focus.size() - 3);
        QTest::newRow("not a message") << QByteArray("garbage and more") << QList<bool>{} << 0;
    }
    void focusEvents()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QList<bool>, focus);
        QFETCH(int, leftOver);
        QList<bool> found;
        while (const auto next = CompositorFocus::takeMessage(stream))
            found << CompositorFocus::isFocusEvent(*next);
        QCOMPARE(found, focus);
        QCOMPARE(stream.size(), leftOver);
    }

    // The events that come with a window's focus, up to the compositor's answer: a click on a
    // window (sway first hands the focus back to the window the keys last went to, then to the
    // one clicked) is the user's; the focus moving as a plugged-in screen's workspace is made isn't.
    void focusRuns_data()
    {
        QTest::addColumn<QList<CompositorFocus::Message>>("run");
        QTest::addColumn<bool>("user");
        const CompositorFocus::Message focus{0x80000003, R"({"change": "focus", "container": {}})"};
        const CompositorFocus::Message workspaceFocus{0x80000000, R"({"change": "focus", "current": {}})"};
        const CompositorFocus::Message made{0x80000000, R"({"change": "init", "current": {}})"};
        const CompositorFocus::Message answer{7, R"({"major": 1})"};
        QTest::newRow("a click") << QList{focus, workspaceFocus, focus, answer} << true;
        QTest::newRow("a click on the window that had the keys") << QList{focus, answer} << true;
        QTest::newRow("a screen plugged in") << QList{focus, workspaceFocus, made, answer} << false;
        QTest::newRow("no window focused") << QList{workspaceFocus, answer} << false;
    }
    void focusRuns()
    {
        QFETCH(QList<CompositorFocus::Message>, run);
        QFETCH(bool, user);
        QCOMPARE(CompositorFocus::userFocused(run), user);
    }

    void noCompositorNoFocus()
    {
        qunsetenv("SWAYSOCK");
        qunsetenv("I3SOCK");
        QVERIFY(!CompositorFocus::socketPath());
        QVERIFY(!CompositorFocus::focusFirst({1}));
    }

    // KWin's script is handed our connection's unique name, the one string in it: nothing else
    // passes as one.
    void kwinCallerName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("unique");
        QTest::newRow("unique") << ":1.42" << true;
        QTest::newRow("well-known") << "org.kde.KWin" << false;
        QTest::newRow("a quote") << ":1.42\", \"x" << false;
        QTest::newRow("a line") << ":1.42\n"
                                << false;
        QTest::newRow("colon alone") << ":" << false;
        QTest::newRow("empty") << "" << false;
    }
    void kwinCallerName()
    {
        QFETCH(QString, name);
        QFETCH(bool, unique);
        QCOMPARE(KWinFocus::isUniqueName(name), unique);
        QCOMPARE(KWinFocus::script({7}, name, 1).isEmpty(), !unique);
    }

    // The script run as KWin runs it, against a workspace of KWin 6's shape or KWin 5's, in
    // node: which window it activates and what it calls back.
    void kwinScript_data()
    {
        QTest::addColumn<int>("kwin");
        QTest::addColumn<QList<qint32>>("pids");
        QTest::addColumn<QList<qint32>>("windows");
        QTest::addColumn<qint32>("activated"); // 0: none
        QTest::newRow("KWin 6: the nearest process with a window") << 6 << QList<qint32>{10, 20, 30}
                                                                   << QList<qint32>{30, 20, 99} << 20;
        QTest::newRow("KWin 5") << 5 << QList<qint32>{10, 20} << QList<qint32>{20, 10} << 10;
        QTest::newRow("no window of ours") << 6 << QList<qint32>{10, 20} << QList<qint32>{5} << 0;
        QTest::newRow("KWin 5, no windows at all") << 5 << QList<qint32>{10} << QList<qint32>{} << 0;
        // KWin's own windows have no process: no pid of ours may match them.
        QTest::newRow("no process") << 6 << QList<qint32>{0, -1, 10} << QList<qint32>{0, -1, 10} << 10;
    }
    void kwinScript()
    {
        QFETCH(int, kwin);
        QFETCH(QList<qint32>, pids);
        QFETCH(QList<qint32>, windows);
        QFETCH(qint32, activated);
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty())
            HALVANE_CANT_RUN("node isn't installed");
        QJsonArray windowList;
        for (const qint32 pid : windows)
            windowList.append(pid);
        QProcess run;
        run.start(node, {TestPaths::fixture("/kwin-script-engine.js"), QString::number(kwin), QString::fromUtf8(QJsonDocument(windowList).toJson(QJsonDocument::Compact))});
        QVERIFY(run.waitForStarted());
        run.write(KWinFocus::script(pids, QStringLiteral(":1.42"), 18446744073709551615ULL));
        run.closeWriteChannel();
        QVERIFY(run.waitForFinished(10000));
        QCOMPARE(run.exitCode(), 0);
        const QJsonObject out = QJsonDocument::fromJson(run.readAllStandardOutput()).object();
        QCOMPARE(out.value("active").toInt(0), activated);
        const QJsonArray expected{":1.42", KWinFocus::callbackPath, KWinFocus::callbackInterface, "Done",
                                  "18446744073709551615", activated != 0};
        QCOMPARE(out.value("calls").toArray(), QJsonArray{expected});
    }
};

HALVANE_TEST_MAIN(TestWaylandParts)
#include "tst_waylandparts.moc"
