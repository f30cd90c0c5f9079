// An approval card answered with the pointer in the Agents tab, in the room the open notch gives
// the tab (644 × 218): whatever the command's length, the bar under the list and the agent, the
// card's session line, its command and Allow / Deny / Terminal come into view together, as the
// tab opens or within a few steps of the wheel, and take a press.
#include "TestHome.h"
#include "Usage/ViewHarness.h"

#include "Agents/AgentSetup.h"
#include "Agents/AgentStore.h"
#include "Agents/SpoolFixture.h"
#include "Support/Paths.h"

#include <QWheelEvent>

using namespace ViewHarness;

namespace {

// The hooks as the bar under the list reads them: all in place (no bar), only Codex's (the
// offer to install for Claude Code), or Claude Code's from an older version (the upgrade).
struct Hooks final : AgentSetup {
    QString bar;
    bool claudeHooks() const override { return bar != QLatin1String("setup"); }
    QString codexStatus() const override { return QStringLiteral("installed"); }
    bool openCodeInstalled() const override { return true; }
    bool openCodeFolderExists() const override { return false; }
    bool claudeNeedsUpgrade() const override { return bar == QLatin1String("upgrade"); }
};

QString command(int length)
{
    if (length == 1)
        return QStringLiteral("rm -rf ./build");
    if (length == 3) // about 200 characters, three lines on the card
        return QStringLiteral("find ./src ./tests ./bench -name '*.cpp' -newer ./build/CMakeCache.txt -not -path '*/third_party/*' "
                              "-exec clang-format --dry-run --Werror --style=file {} + && git diff --stat -- src tests bench");
    QStringList lines;
    for (int i = 1; i <= length; ++i)
        lines << QStringLiteral("echo step %1 of the build && make -C ./module%1 install").arg(i);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestApprovalReach : public QObject {
    Q_OBJECT

    std::unique_ptr<AgentStore> m_store;
    Hooks m_hooks;
    int m_micros = 0;

    void event(AgentKind kind, const QJsonObject& payload, qint64 ageSeconds)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QJsonObject event = kind == AgentKind::codex ? QJsonObject{{"agent", "codex"}, {"payload", payload}} : SpoolFixture::claude(payload);
        SpoolFixture::write(event, now.addSecs(-ageSeconds), SpoolFixture::livePid(), ++m_micros % 1000000);
        m_store->processEvents(AgentStore::noLimit, now);
    }

    // A Bash request as each agent's hook reports it; Codex adds its own reason for asking.
    void request(AgentKind kind, const QString& session, const QString& text)
    {
        QJsonObject input{{"command", text}};
        if (kind == AgentKind::codex)
            input.insert("description", "Do you want to let me run this in the workspace? It changes files you have open and can't be undone.");
        event(kind, {{"session_id", session}, {"hook_event_name", "PermissionRequest"}, {"cwd", "/home/me/src/" + session}, {"tool_name", "Bash"}, {"tool_input", input}},
              1);
    }

    void endAll()
    {
        for (const AgentSession& s : QList<AgentSession>(m_store->sessions()))
            event(s.kind, {{"session_id", s.sessionId}, {"hook_event_name", "SessionEnd"}, {"cwd", s.cwd}}, 0);
    }

    static bool inside(QQuickItem* area, QQuickItem* part)
    {
        const QRectF sight = area->mapRectToScene(area->boundingRect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        return part && sight.contains(part->mapRectToScene(part->boundingRect()));
    }

    // Whether the card can be answered as the list stands: its session's line, the command's
    // first line and the answer buttons in the list's visible area, and the buttons live.
    static QString unanswerable(QQuickItem* list)
    {
        QQuickItem* answers = item(list, "answerRow");
        QQuickItem* title = item(list, "title");
        QQuickItem* detail = item(list, "detailView");
        QQuickItem* command = item(list, "command");
        if (!answers || !title || !detail || !command)
            return QStringLiteral("no card");
        double opacity = 1;
        for (QQuickItem* at = answers; at; at = at->parentItem())
            opacity *= at->opacity();
        QStringList faults;
        if (!answers->isEnabled() || opacity < 0.99)
            faults << QStringLiteral("buttons off");
        if (!inside(list, title))
            faults << QStringLiteral("title cut");
        for (const char* name : {"allow", "deny", "terminal"})
            if (!inside(list, item(list, name)))
                faults << QString::fromLatin1(name) + QStringLiteral(" cut");
        const QRectF shown = detail->mapRectToScene(detail->boundingRect());
        const QRectF firstLine = command->mapRectToScene(QRectF(0, 0, command->width(), 14));
        if (!inside(list, detail) || !shown.contains(firstLine))
            faults << QStringLiteral("command cut");
        return faults.join(QStringLiteral(", "));
    }

    static void wheel(QQuickWindow* window, QQuickItem* list)
    {
        const QPointF at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        QWheelEvent step(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &step);
    }

private slots:
    void initTestCase()
    {
        Paths::prepare();
        Paths::setAnswerFromNotch(true);
        m_store = std::make_unique<AgentStore>();
        registerStore(m_store.get());
        registerStore<AgentSetup>(&m_hooks);
    }

    void cleanup()
    {
        endAll();
        SpoolFixture::clearFolders();
    }

    void answeredWithThePointer_data()
    {
        QTest::addColumn<AgentKind>("agent");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("press");
        const QStringList presses{"allow", "deny", "terminal"};
        int n = 0;
        for (const AgentKind agent : {AgentKind::claude, AgentKind::codex})
            for (const char* bar : {"", "setup", "upgrade"})
                for (const int lines : {1, 3, 20})
                    QTest::addRow("%s, %s bar, %d lines", qPrintable(raw(agent)), *bar ? bar : "no", lines)
                        << agent << QString::fromLatin1(bar) << lines << presses.at(n++ % presses.size());
    }
    void answeredWithThePointer()
    {
        QFETCH(AgentKind, agent);
        QFETCH(QString, bar);
        QFETCH(int, lines);
        QFETCH(QString, press);
        m_hooks.bar = bar;
        event(AgentKind::claude, {{"session_id", "older"}, {"hook_event_name", "UserPromptSubmit"}, {"cwd", "/home/me/src/older"}}, 50);
        request(agent, "ask", command(lines));
        const AgentSession* asking = nullptr;
        for (const AgentSession& s : m_store->sessions())
            if (s.pending)
                asking = &s;
        QVERIFY(asking);
        const QString requestId = asking->pending->requestId;
        const QString id = asking->id;

        auto window = show("Agents/AgentsView", QSize(644, 218));
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        QVERIFY(bar.isEmpty() ? !item(root, "setupBar") && !item(root, "upgradeBanner") : item(root, bar == "setup" ? "setupBar" : "upgradeBanner") != nullptr);
        QQuickItem* list = item(root, "agentList");
        QVERIFY(list);
        QTRY_VERIFY(item(list, "answerRow"));
        // Answerable as the tab opens (once the card, laid out, has brought itself in), or after a
        // few steps of the wheel.
        QString fault;
        (void)QTest::qWaitFor([&] { return (fault = unanswerable(list)).isEmpty(); }, 1000);
        for (int step = 0; step < 8 && !fault.isEmpty(); ++step) {
            wheel(window.get(), list);
            QTRY_VERIFY(!list->property("moving").toBool());
            fault = unanswerable(list);
        }
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        QQuickItem* button = item(list, press);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, button->mapToScene(button->boundingRect().center()).toPoint());
        QTRY_VERIFY(!item(list, "answerRow"));
        if (press == "terminal") {
            for (const AgentSession& s : m_store->sessions())
                if (s.id == id)
                    QCOMPARE(s.state, AgentState::needsApproval);
            return;
        }
        QFile answer(Paths::answers() + "/" + requestId + ".json");
        QVERIFY(answer.open(QIODevice::ReadOnly));
        const QJsonObject decision = QJsonDocument::fromJson(answer.readAll()).object();
        QCOMPARE(decision["hookSpecificOutput"].toObject()["decision"].toObject()["behavior"].toString(), press);
    }
};

HALVANE_TEST_GUI_MAIN(TestApprovalReach)
#include "tst_approvalreach.moc"
