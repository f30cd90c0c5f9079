// The jump from an agent's row of the launched app, on a real X server (a private Xvfb with
// openbox): an OpenCode agent in one xterm asks for permission while the user types in another
// xterm; the notch peeks with the agent's "Review", and a click on it brings the agent's terminal
// forward with the keyboard, judged by where the next line typed lands. The click comes with the
// pointer resting where the peek opened under it, held while the peek's time runs out, and as a
// quick click with the pointer leaving at once, which closes the notch just after the jump; each
// a few times over.
#include "Agents/SpoolFixture.h"
#include "Notch/NotchPeek.h"
#include "ProbedApp.h"
#include "ProbedControls.h"
#include "ProcessLookup.h"
#include "TestPaths.h"
#include "XvfbTest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

QString contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestAgentJumpOnScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    ProbedDesktop m_desktop;
    ProbedApp m_app;
    QList<QProcess*> m_terminals;
    QString m_project;
    qint32 m_agent = 0;
    int m_events = 0;
    QPoint m_pill;
    std::optional<QPoint> m_lastSeen; // where reviewAtRest() last found the row's "Review"

    QString typedFile(const QString& name) const { return m_folder.path() + QLatin1Char('/') + name + QStringLiteral(".txt"); }

    // An xterm titled `title` whose shell writes each line typed into it to `<title>.txt`,
    // running as `program` (the agent the app finds by its name).
    void startTerminal(const QString& title, const QString& program)
    {
        auto* xterm = new QProcess(this);
        xterm->setWorkingDirectory(m_project);
        xterm->start(QStringLiteral("xterm"),
                     {QStringLiteral("-T"), title, QStringLiteral("-e"), QStringLiteral("bash"), QStringLiteral("-c"),
                      QStringLiteral("exec -a %1 sh -c 'stty -echo; cat > %2'").arg(program, typedFile(title))});
        QVERIFY(xterm->waitForStarted());
        m_terminals << xterm;
    }

    // An event of the agent's OpenCode plug-in, as it writes them to the spool.
    void send(const QJsonObject& payload)
    {
        const QJsonObject event{{QStringLiteral("agent"), QStringLiteral("opencode")},
                                {QStringLiteral("pid"), m_agent},
                                {QStringLiteral("directory"), m_project},
                                {QStringLiteral("payload"), payload}};
        QVERIFY(!SpoolFixture::write(event, QDateTime::currentDateTimeUtc(), m_agent, ++m_events).isEmpty());
    }

    // The agent works, then asks to run a command.
    void ask()
    {
        send({{"type", "session.status"}, {"sessionID", "ses_jump"}, {"status", "busy"}});
        send({{"type", "permission.asked"},
              {"sessionID", "ses_jump"},
              {"permission", "bash"},
              {"patterns", QJsonArray{"rm -rf build"}}});
    }

    // Where a press reaches the row's "Review", once it rests there; none while it doesn't show.
    std::optional<QPoint> review()
    {
        for (const Control& c : ProbedControls::controls(m_app.ask("items")))
            if (c.path.contains(QLatin1String("needsPill")) && c.at)
                return c.at;
        return std::nullopt;
    }

    // Where the row's "Review" comes to rest (at `at`, where given). Found first, it must hold one
    // place for half a second, longer than the open notch's spring takes to turn at the end of
    // its overshoot (an animation runs all the while the row waits, so the probe's count of them
    // can't tell). Where it rested before is known, reaching it again is enough: the peek lasts a
    // few seconds only, and the quick click must come within them. `m_lastSeen` keeps the last
    // look for the failure's message.
    std::optional<QPoint> reviewAtRest(std::optional<QPoint> at = std::nullopt)
    {
        return m_app.atRest(
            [&]() -> std::optional<QPoint> {
                const auto now = review();
                if (now)
                    m_lastSeen = now;
                return now && (!at || now == at) ? now : std::nullopt;
            },
            at ? 0 : 500, 30000);
    }

    QString restFault(const char* what) const
    {
        return QStringLiteral("%1 (last seen at rest: %2)")
            .arg(QLatin1String(what),
                 m_lastSeen ? QStringLiteral("%1,%2").arg(m_lastSeen->x()).arg(m_lastSeen->y()) : QStringLiteral("never"));
    }

    // Whether the app has found the pointer at `at`, outside its windows too.
    bool appFoundPointerAt(QPoint at)
    {
        const QJsonArray p = m_app.input().value(QStringLiteral("desktop pointer")).toArray();
        return QPoint(p.at(0).toInt(), p.at(1).toInt()) == at;
    }

    bool notchOpen() { return ProbedControls::notchOpen(m_app.ask("items")); }

    // The user is typing in the other terminal, the request is answered in the agent's and the
    // notch has closed.
    void settle()
    {
        send({{"type", "session.idle"}, {"sessionID", "ses_jump"}});
        m_desktop.hand().move(960, 900);
        QTRY_VERIFY_WITH_TIMEOUT(!notchOpen(), 30000);
        QVERIFY(xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^editor$"),
                         QStringLiteral("windowactivate"), QStringLiteral("--sync")}));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_desktop.start());
        QVERIFY(ProbedDesktop::writeSettings({{QStringLiteral("approvalSound"), false}}));
        m_project = m_folder.path() + QStringLiteral("/project");
        QVERIFY(QDir().mkpath(m_project));
        startTerminal(QStringLiteral("agent"), QStringLiteral("opencode"));
        startTerminal(QStringLiteral("editor"), QStringLiteral("sh"));
        QTRY_VERIFY_WITH_TIMEOUT((m_agent = processIn(QStringLiteral("opencode"), m_project)) != 0, 30000);
        QVERIFY(m_app.start(TestPaths::binary(), m_folder.path()));

        // Where the row's "Review" comes to rest when the notch peeks.
        ask();
        const auto rest = reviewAtRest();
        QVERIFY2(rest, qPrintable(restFault("the row's \"Review\" didn't come to rest in 30 s")));
        m_pill = *rest;
        settle();
    }

    void cleanup() { HALVANE_JUDGE_APP_LOG(m_app); }

    void cleanupTestCase()
    {
        m_app.stop();
        for (QProcess* terminal : std::as_const(m_terminals)) {
            terminal->kill();
            terminal->waitForFinished(5000);
        }
        m_desktop.stop();
    }

    void reviewJumpsWithTheKeyboard_data()
    {
        QTest::addColumn<bool>("heldUnderThePeek");
        QTest::newRow("pointer resting where the peek opens, held while its time runs out") << true;
        QTest::newRow("a quick click, the pointer leaving at once") << false;
    }

    void reviewJumpsWithTheKeyboard()
    {
        QFETCH(bool, heldUnderThePeek);
        Hand& hand = m_desktop.hand();
        for (int run = 0; run < 3; ++run) {
            settle();
            if (heldUnderThePeek) {
                // The app sees the pointer come to rest there before the notch opens under it.
                hand.move(m_pill.x(), m_pill.y());
                QTRY_VERIFY_WITH_TIMEOUT(appFoundPointerAt(m_pill), 10000);
            }
            ask();
            QTRY_VERIFY_WITH_TIMEOUT(notchOpen(), 30000);
            QElapsedTimer open;
            open.start();
            QVERIFY2(reviewAtRest(m_pill),
                     qPrintable(restFault("the row's \"Review\" didn't come to rest where it did before")
                                + QStringLiteral(", before at %1,%2").arg(m_pill.x()).arg(m_pill.y())));
            if (heldUnderThePeek) {
                hand.button(1, true);
                // Held past the peek's end (a timer of the app's that the hand lets run out), then
                // let go.
                QTest::qWait(int(std::max<qint64>(0, NotchPeek::kPeekMs + 1000 - open.elapsed())));
                // A loaded app runs that timer late: it has once its loop answers after its time.
                QVERIFY(m_app.ask("ping").value(QStringLiteral("pong")).toBool());
                hand.button(1, false);
            } else {
                hand.click(m_pill.x(), m_pill.y());
                hand.move(960, 900);
            }
            const QString word = QStringLiteral("line%1x%2").arg(run).arg(heldUnderThePeek);
            // The hand's next keys come once the jump has given the agent's terminal the keys, as a
            // user's do.
            (void)QTest::qWaitFor(
                [] {
                    QProcess active;
                    active.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
                    return active.waitForFinished(5000) && active.readAllStandardOutput().trimmed() == "agent";
                },
                10000);
            hand.type(word);
            hand.key(QStringLiteral("Return"));
            QTRY_VERIFY2_WITH_TIMEOUT(contents(typedFile(QStringLiteral("agent"))).contains(word + QLatin1Char('\n')),
                                      qPrintable(QStringLiteral("run %1: the agent's terminal got %2; the other one %3")
                                                     .arg(run)
                                                     .arg(contents(typedFile(QStringLiteral("agent"))),
                                                          contents(typedFile(QStringLiteral("editor"))))),
                                      30000);
            QVERIFY(!contents(typedFile(QStringLiteral("editor"))).contains(word));
        }
        const QStringList faults = ProbedApp::faults(m_app.newLog());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

HALVANE_XVFB_TEST_MAIN(QCoreApplication, TestAgentJumpOnScreen)
#include "tst_agentjumponscreen.moc"
