// The native notch panel on sway, closing every way it closes: it stops watching sway's focus
// events before it gives the keys back, so the focus sway hands back (to the window that had the
// keys, or the one clicked) is never taken for a click elsewhere, and a focus event that was on its
// way as it closed neither closes it again nor closes it once it opened again. The panel runs on
// the real compositor, for the keys; its focus watch talks to a stand-in of sway's IPC, which
// sends a focus event exactly when the case says. It needs a Wayland session with a layer shell
// (tests/Wayland/panel_close_on_sway.py runs it in a headless sway) and skips elsewhere.
#include "Platform/Compositors/CompositorFocus.h"
#include "Platform/Panel/LayerShellPanel.h"
#include "TestHome.h"

#include <QGuiApplication>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr quint32 kSubscribe = 2;
constexpr quint32 kGetVersion = 7;
constexpr quint32 kWindowEvent = 0x80000003;

// sway's IPC as the focus watch uses it: a subscription to window events, answered, then the
// window events it is told to send, and an answer to the version question the watch asks after a
// focus event (sway answers it once every event of the change has gone). It counts the watches
// that hold a connection.
class SwayIpcStandIn final : public QObject {
public:
    explicit SwayIpcStandIn(const QString& path)
    {
        QLocalServer::removeServer(path);
        m_server.listen(path);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* client = m_server.nextPendingConnection()) {
                m_clients << client;
                connect(client, &QLocalSocket::readyRead, this, [this, client] { answer(client); });
                connect(client, &QLocalSocket::disconnected, this, [this, client] {
                    m_clients.removeAll(client);
                    m_subscribed.removeAll(client);
                    client->deleteLater();
                });
            }
        });
    }
    bool listening() const { return m_server.isListening(); }
    int subscribed() const { return int(m_subscribed.size()); }

    // A window took the focus: told to every watch subscribed; how many that is.
    int sendFocus()
    {
        const QByteArray event = CompositorFocus::message(kWindowEvent, R"({"change":"focus","container":{"id":7}})");
        for (QLocalSocket* client : std::as_const(m_subscribed)) {
            client->write(event);
            client->flush();
        }
        return int(m_subscribed.size());
    }

private:
    void answer(QLocalSocket* client)
    {
        QByteArray& buffer = m_buffers[client];
        buffer += client->readAll();
        while (const auto message = CompositorFocus::takeMessage(buffer)) {
            if (message->type == kGetVersion) {
                client->write(CompositorFocus::message(kGetVersion, R"({"major":1,"minor":7,"patch":0})"));
                client->flush();
                continue;
            }
            if (message->type != kSubscribe)
                continue;
            client->write(CompositorFocus::message(kSubscribe, R"({"success":true})"));
            client->flush();
            m_subscribed << client;
        }
    }

    // The server goes first, with its connections, while the lists they leave still stand.
    QList<QLocalSocket*> m_clients;
    QList<QLocalSocket*> m_subscribed;
    QHash<QLocalSocket*, QByteArray> m_buffers;
    QLocalServer m_server;
};

// Which of the test's windows a key typed on the seat's keyboard reached.
class KeyCatcher final : public QObject {
public:
    QWindow* reached = nullptr;
    void watch(QWindow* window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            reached = qobject_cast<QWindow*>(watched);
        return false;
    }
};

// A window that draws itself, so the compositor maps it.
class Plain final : public QRasterWindow {
public:
    explicit Plain(QColor color)
        : m_color(color)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), m_color); }

private:
    QColor m_color;
};

} // namespace

class TestPanelClose : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_realSway;
    std::unique_ptr<SwayIpcStandIn> m_ipc;

    // The real compositor's IPC, for what the user does there (a click focusing a window).
    bool swaymsg(const QStringList& words)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SWAYSOCK"), m_realSway);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("swaymsg"), words);
        return process.waitForFinished(10000) && process.exitCode() == 0;
    }

    QProcess m_typing;

    // Types a key on a virtual keyboard of the seat, as a user's key press comes; `keys.reached`
    // then names the window it went to.
    void typeKey(KeyCatcher& keys)
    {
        m_typing.waitForFinished(10000);
        keys.reached = nullptr;
        m_typing.start(QStringLiteral("wtype"), {QStringLiteral("-s"), QStringLiteral("300"), QStringLiteral("k")});
    }

private slots:
    void initTestCase()
    {
        if (!LayerShellPanel::available())
            QSKIP("needs a Wayland compositor with a layer shell (tests/Wayland/panel_close_on_sway.py runs it in sway)");
        m_realSway = qEnvironmentVariable("SWAYSOCK");
        QVERIFY2(!m_realSway.isEmpty(), "SWAYSOCK names no sway");
        const QString path = m_dir.filePath(QStringLiteral("ipc.sock"));
        m_ipc = std::make_unique<SwayIpcStandIn>(path);
        QVERIFY(m_ipc->listening());
        // The panel's focus watch reads this variable each time it starts.
        qputenv("SWAYSOCK", path.toUtf8());
    }

    void cleanupTestCase()
    {
        if (!m_realSway.isEmpty())
            qputenv("SWAYSOCK", m_realSway.toUtf8());
    }

    // Each way the open panel gives the keys up, with sway's focus event before the panel's
    // calls (on its way as they are made) or after them (as sway hands the keys on), and for
    // Escape and the toggle the panel opened again at once.
    void closingLeavesTheKeysWhereTheyBelong_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("event"); // "before", "after", "none"
        QTest::addColumn<QString>("keysWith"); // the window that has the keys at the end
        QTest::addColumn<bool>("open"); // the panel open at the end
        QTest::addColumn<int>("outside"); // the clicks elsewhere the panel reports
        for (const char* event : {"before", "after"}) {
            // Escape, the toggle key, a link and the end of an action panel's job each collapse
            // the notch: closed, the keys given back.
            for (const char* how : {"Escape", "toggle", "link"})
                QTest::addRow("%s, focus event %s", how, event) << how << event << "first" << false << 0;
            // The job of a dropped file ends: the keys go back, the notch stays open.
            QTest::addRow("action, focus event %s", event) << "action" << event << "first" << true << 0;
        }
        // Closed and opened again at once with the keys (the toggle pressed twice), with the
        // event of before the closing still on its way: the panel opened again stays open.
        QTest::newRow("reopened, focus event before") << "reopened"
                                                      << "before"
                                                      << "panel" << true << 0;
        // A click on another window focuses it: sway says so, the panel closes and the keys stay
        // with the window clicked.
        QTest::newRow("click elsewhere") << "click"
                                         << "none"
                                         << "second" << false << 1;
    }
    void closingLeavesTheKeysWhereTheyBelong()
    {
        QFETCH(QString, how);
        QFETCH(QString, event);
        QFETCH(QString, keysWith);
        QFETCH(bool, open);
        QFETCH(int, outside);

        // Two windows of another program's kind, the first with the keys.
        Plain first(Qt::white);
        first.setTitle(QStringLiteral("first"));
        Plain second(Qt::lightGray);
        second.setTitle(QStringLiteral("second"));
        first.show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first) && QTest::qWaitForWindowExposed(&second));
        KeyCatcher keys;
        keys.watch(&first);
        keys.watch(&second);
        QTRY_VERIFY(swaymsg({QStringLiteral("[title=^first$]"), QStringLiteral("focus")}));
        typeKey(keys);
        QTRY_COMPARE_WITH_TIMEOUT(keys.reached, static_cast<QWindow*>(&first), 10000);

        Plain window(Qt::black);
        LayerShellPanel panel(&window);
        bool isOpen = false;
        int outsideClicks = 0;
        // What the notch does as it collapses (NotchWindowController::collapse).
        const auto collapse = [&] {
            isOpen = false;
            panel.setOpen(false);
            panel.giveBackFocus();
            panel.showWithoutFocus();
        };
        const auto openWithKeys = [&] {
            isOpen = true;
            panel.setOpen(true);
            panel.takeFocus();
        };
        panel.setOutsideClick([&] {
            ++outsideClicks;
            if (isOpen)
                collapse();
        });
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect frame(screen.center().x() - 200, 0, 400, 160);
        panel.setFrame(frame);
        panel.setInputRegion(QRegion(frame));
        panel.showWithoutFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        keys.watch(&window);

        openWithKeys();
        QTRY_COMPARE(m_ipc->subscribed(), 1);
        typeKey(keys);
        QTRY_COMPARE_WITH_TIMEOUT(keys.reached, static_cast<QWindow*>(&window), 10000);

        if (how == QLatin1String("click")) {
            QTRY_VERIFY(swaymsg({QStringLiteral("[title=^second$]"), QStringLiteral("focus")}));
            QCOMPARE(m_ipc->sendFocus(), 1);
        } else {
            // The event sent now is on its way while the panel's calls are made: they are made
            // before the event loop turns again.
            if (event == QLatin1String("before"))
                QCOMPARE(m_ipc->sendFocus(), 1);
            if (how == QLatin1String("action")) {
                panel.giveBackFocus();
                panel.showWithoutFocus();
            } else {
                collapse();
                if (how == QLatin1String("reopened"))
                    openWithKeys();
            }
        }

        QPointer<QWindow> expected = keysWith == QLatin1String("first") ? static_cast<QWindow*>(&first)
            : keysWith == QLatin1String("second")                       ? static_cast<QWindow*>(&second)
                                                                        : static_cast<QWindow*>(&window);
        // Once the stand-in has seen the closed panel's watch go, nothing it sent before can be
        // read any more. The focus sway hands on once the keys have moved then reaches no watch:
        // only an open panel holding the keys listens.
        QTRY_COMPARE(m_ipc->subscribed(), how == QLatin1String("reopened") ? 1 : 0);
        if (event == QLatin1String("after"))
            m_ipc->sendFocus();
        // What a watch read was passed on in the events it posted, delivered here.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(outsideClicks, outside);
        QCOMPARE(isOpen, open);
        // The keys are where they belong, and stay there.
        typeKey(keys);
        QTRY_COMPARE_WITH_TIMEOUT(keys.reached, expected.data(), 10000);
        m_typing.waitForFinished(10000);
        panel.setOpen(false);
        panel.hide();
    }
};

HALVANE_TEST_GUI_MAIN(TestPanelClose)
#include "tst_panelclose.moc"
