// The quick tools on a private X server, with the real screen tools: the colour overlay picks what
// a window shows where xdotool clicks, and Grab text reads what maim captures of a region xdotool
// drags over, with no desktop portal and with one that has no screenshot backend.

#include "Platform/Screen/ColorSampler.h"
#include "Platform/Screen/RegionCapture.h"
#include "Platform/X11/X11.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Widgets/QuickToolsStore.h"
#include "Widgets/ToolEngines/DesktopQuickTools.h"
#include "PointerGrab.h"
#include "Settle.h"
#include "XvfbTest.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <memory>

namespace {

// A window of one colour, with a line of text when it has one.
class Canvas final : public QRasterWindow {
public:
    Canvas(const QColor& fill, const QString& text)
        : m_fill(fill)
        , m_text(text)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), m_fill);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(64);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(QPoint(), size()), Qt::AlignCenter, m_text);
    }

private:
    QColor m_fill;
    QString m_text;
};

// What the screen shows at a point, as another client would read it.
QColor onScreen(QPoint at)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

// The colour overlay: a top-level window of ours other than the canvas, on screen.
bool overlayShown(const QWindow* canvas)
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window != canvas && window->isVisible() && window->isExposed())
            return true;
    return false;
}

// A press, a few moves and a release, as a hand drags; the tool reads the motion in between.
// The region is chosen in another program (maim): nothing here can tell when it has each move, so
// the steps are paced as a hand moves.
void drag(QPoint from, QPoint to)
{
    QVERIFY(xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())}));
    Settle::anotherProgramsPace(100);
    QVERIFY(xdotool({"mousedown", "1"}));
    for (int step = 1; step <= 4; ++step) {
        Settle::anotherProgramsPace(100);
        const QPoint at = from + (to - from) * step / 4;
        QVERIFY(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}));
    }
    Settle::anotherProgramsPace(100);
    QVERIFY(xdotool({"mouseup", "1"}));
}

// What another client reads from the clipboard.
QString clipboardOfTheDesktop()
{
    QProcess xclip;
    xclip.start("xclip", {"-o", "-selection", "clipboard"});
    // Our own event loop answers xclip's request for the selection, so it must keep running.
    (void)QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 5000);
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

// A desktop portal as many X11 desktops run it: settings only, no org.freedesktop.portal.Screenshot.
class PortalWithoutScreenshot final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public slots:
    uint version() { return 1; }
};

// A portal still starting its backends: it has a screenshot interface but takes the call without
// answering it.
class PortalNotAnswering final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public slots:
    QDBusObjectPath Screenshot(const QString&, const QVariantMap&)
    {
        setDelayedReply(true);
        return {};
    }
};

} // namespace

class TestQuickToolsOnScreen final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
    DesktopQuickTools m_desktop;
    QProcess m_bus; // a session bus of this test's own, which only the fake portal joins
    PortalWithoutScreenshot m_portal;
    PortalNotAnswering m_stuckPortal;

private slots:
    void initTestCase()
    {
        QmlWarnings::failTest();
        QVERIFY(m_dir.isValid());
        m_defaults = std::make_unique<Defaults>(m_dir.filePath("settings.json"));
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--address=unix:path=") + m_dir.filePath("bus"), QStringLiteral("--print-address")});
        QVERIFY(m_bus.waitForReadyRead(10000));
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QDBusConnection portal = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
        QVERIFY(portal.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &m_portal,
                                      QDBusConnection::ExportAllSlots));
        QDBusConnection stuck = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stuck"));
        QVERIFY(stuck.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &m_stuckPortal,
                                     QDBusConnection::ExportAllSlots));
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stuck"));
        m_bus.kill();
        m_bus.waitForFinished();
    }

    void init() { QmlWarnings::failTest(); }

    void colourOverlay_data()
    {
        QTest::addColumn<QStringList>("input"); // xdotool's words over the overlay
        QTest::addColumn<QString>("picked"); // empty: cancelled
        QTest::newRow("a click") << QStringList{"click", "1"} << "#3366CC";
        QTest::newRow("escape") << QStringList{"key", "Escape"} << "";
        QTest::newRow("a right click") << QStringList{"click", "3"} << "";
    }

    void colourOverlay()
    {
        QFETCH(QStringList, input);
        QFETCH(QString, picked);
        Canvas canvas(QColor(0x33, 0x66, 0xCC), {});
        canvas.setGeometry(300, 300, 240, 160);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QTRY_COMPARE(onScreen({400, 380}), QColor(0x33, 0x66, 0xCC)); // what the overlay will grab

        QObject context;
        bool answered = false;
        std::optional<QColor> color;
        ColorSampler::pickWithOverlay(&context, [&](std::optional<QColor> c) {
            answered = true;
            color = c;
        });
        QTRY_VERIFY(overlayShown(&canvas));
        QVERIFY(movePointerTo(400, 380));
        // The overlay reads the pointer through its own grab, which no window event here shows:
        // paced as a hand rests.
        QTest::qWait(100);
        QVERIFY(xdotool(input));
        QTRY_VERIFY(answered);
        QCOMPARE(color ? QuickToolsStore::hex(*color) : QString(), picked);
        QTRY_VERIFY(!overlayShown(&canvas));
    }

    // The store's own pick goes the same way and keeps the colour.
    void pickColourKeepsIt()
    {
        Canvas canvas(QColor(0x12, 0xAB, 0x40), {});
        canvas.setGeometry(300, 300, 240, 160);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QTRY_COMPARE(onScreen({400, 380}), QColor(0x12, 0xAB, 0x40));

        QuickToolsStore store(*m_defaults, m_desktop, nullptr);
        store.pickColor();
        QTRY_VERIFY(overlayShown(&canvas));
        QVERIFY(movePointerTo(400, 380));
        // The overlay reads the pointer through its own grab, which no window event here shows:
        // paced as a hand rests.
        QTest::qWait(100);
        QVERIFY(xdotool({"click", "1"}));
        QTRY_COMPARE(store.colors().value(0), QStringLiteral("#12AB40"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#12AB40"));
    }

    void grabTextCopiesWhatMaimCaptured_data()
    {
        QTest::addColumn<QString>("portal"); // the connection that owns the portal's name, if any
        QTest::newRow("no portal") << QString();
        QTest::newRow("a portal without screenshots") << QStringLiteral("portal");
        QTest::newRow("a portal that doesn't answer") << QStringLiteral("stuck");
    }

    void grabTextCopiesWhatMaimCaptured()
    {
        QFETCH(QString, portal);
        const QString name = QStringLiteral("org.freedesktop.portal.Desktop");
        for (const QString& connection : {QStringLiteral("portal"), QStringLiteral("stuck")}) {
            QDBusConnection bus(connection);
            QVERIFY(connection == portal ? bus.registerService(name) : (bus.unregisterService(name), true));
        }
        QCOMPARE(QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value(), !portal.isEmpty());
        QGuiApplication::clipboard()->clear();

        const auto tool = RegionCapture::installedTool(m_dir.filePath("probe.png"));
        if (!tool || QFileInfo(tool->program).fileName() != QLatin1String("maim"))
            QSKIP("maim isn't the first installed capture tool here");

        // Not quite white, so the root window's white can't pass for it.
        Canvas canvas(QColor(0xFA, 0xFA, 0xFA), QStringLiteral("hello world"));
        canvas.setGeometry(200, 200, 800, 200);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QTRY_COMPARE(onScreen({210, 210}), QColor(0xFA, 0xFA, 0xFA));

        QuickToolsStore store(*m_defaults, m_desktop, nullptr);
        store.grabText();
        QTRY_VERIFY_WITH_TIMEOUT(pointerGrabbedElsewhere(), 10000);
        drag({210, 210}, {990, 390});
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text().trimmed(), QStringLiteral("hello world"),
                                  30000);
        QCOMPARE(clipboardOfTheDesktop().trimmed(), QStringLiteral("hello world"));
        QCOMPARE(QDir(Paths::tmp()).entryList({"halvane-grab-*"}, QDir::Files), QStringList());
    }
};

// The session bus points nowhere until the test starts its own, so nothing reaches the desktop's.
HALVANE_XVFB_TEST_MAIN(QGuiApplication, TestQuickToolsOnScreen,
                       qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/halvane-test-bus"))
#include "tst_quicktoolsonscreen.moc"
