// A command shown with right-to-left letters is selected and copied as a person does it, with the
// pointer and Ctrl+C on a real X server: what another program reads from the clipboard and from
// the primary selection is the agent's command byte for byte, without the marks that order it
// on screen. A history entry copied back keeps its own marks.
#include "Agents/AgentStore.h"
#include "App/CopiedAsWritten.h"
#include "Usage/ViewHarness.h"
#include "XvfbTest.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonObject>
#include <QProcess>
#include <QQuickView>

namespace {

// What another client reads from that selection.
QByteArray readSelection(const QString& selection)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), selection});
    // Our own event loop answers xclip's request, so it must keep running.
    (void)QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 5000);
    return xclip.readAllStandardOutput();
}

AgentSession asking(const QString& command)
{
    const QString cwd = QStringLiteral("/home/me/src");
    AgentSession s = AgentSession::created(AgentKind::claude, QStringLiteral("s1"), QDateTime::currentDateTimeUtc());
    s.cwd = cwd;
    s.state = AgentState::needsApproval;
    s.tool = QStringLiteral("Bash");
    s.message = QStringLiteral("Bash: ") + command;
    const QJsonObject input{{QStringLiteral("command"), command}};
    s.pending = PendingPermission{QStringLiteral("r1"), QStringLiteral("Bash"), PendingPermission::detailFor(QStringLiteral("Bash"), input, cwd), {}, {}, QDateTime::currentDateTimeUtc(), input, {}, {}};
    return s;
}

} // namespace

class TestCopiedAsWritten : public QObject {
    Q_OBJECT
    AgentStore m_agents;

private slots:
    void init() { QmlWarnings::failTest(); }

    void selectedCommandIsCopiedAsWritten_data()
    {
        QTest::addColumn<QString>("command");
        const QString hebrew = QStringLiteral("\u05D0\u05D1\u05D2");
        QTest::newRow("one line") << QStringLiteral("rm -rf ./build ") + hebrew + QStringLiteral(" 1 2 /home");
        QTest::newRow("lines") << QStringLiteral("cd ") + hebrew + QStringLiteral("/2024\nrm ") + hebrew + QStringLiteral(" 1 2\necho done");
        QTest::newRow("left to right only") << QStringLiteral("ls -la /tmp");
    }
    void selectedCommandIsCopiedAsWritten()
    {
        QFETCH(QString, command);
        ViewHarness::stores() = {&m_agents};
        const auto window = ViewHarness::show(QStringLiteral("Agents/AgentRow"), {620, 260}, {{QStringLiteral("session"), QVariant::fromValue(asking(command))}});
        QVERIFY(window);
        window->requestActivate();
        QTRY_VERIFY(window->isActive());
        QQuickItem* shown = nullptr;
        QTRY_VERIFY((shown = ViewHarness::item(window->contentItem(), QStringLiteral("command"))) && shown->height() > 0);
        QTRY_VERIFY(shown->property("text").toString().startsWith(QStringLiteral("$ ")));

        // From before the "$" to past the end of the last line.
        const QPoint from = window->mapToGlobal(shown->mapToScene(QPointF(1, 3)).toPoint());
        const QPoint to = window->mapToGlobal(shown->mapToScene(QPointF(shown->width() - 2, shown->height() - 3)).toPoint());
        QVERIFY(dragPointer(from, to));
        QTRY_VERIFY(!shown->property("selectedText").toString().isEmpty());
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+c")}));

        const QByteArray written = (QStringLiteral("$ ") + command).toUtf8();
        QTRY_COMPARE(readSelection(QStringLiteral("clipboard")), written);
        QTRY_COMPARE(readSelection(QStringLiteral("primary")), written);
    }

    // Text copied on purpose, which happens to hold the marks, goes out as it was stored.
    void textCopiedOnPurposeKeepsItsMarks()
    {
        const QString stored = QStringLiteral("\u200E\u2068\u05D0\u05D1\u2069 notes");
        QGuiApplication::clipboard()->setText(stored);
        QTRY_COMPARE(readSelection(QStringLiteral("clipboard")), stored.toUtf8());
    }
};

HALVANE_XVFB_TEST_MAIN(QApplication, TestCopiedAsWritten, new CopiedAsWritten(&app))

#include "tst_copiedaswritten.moc"
