// The launched app beside an agent that runs on the machine, outside the test: the notch's agents
// tab lists the test's own stand-in and nothing of the machine's, as the test environment asks.
// Both stand-ins are `sleep` run as "claude" in a terminal (a pty of `script`); the machine's one
// is left by a parent that has gone, as a session started from another terminal is.
#include "ProbedApp.h"
#include "ProbedControls.h"
#include "ProcessLookup.h"
#include "TestPaths.h"
#include "XvfbTest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

class TestAgentsBeside : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    ProbedDesktop m_desktop;
    QProcess m_own; // the test's stand-in, a child of the test
    qint32 m_machine = 0; // the machine's stand-in, no descendant of the test
    ProbedApp m_app;

    QString folder(const QString& name) const
    {
        const QString path = m_folder.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

    // The agent rows the open notch shows, each by the path of its item.
    QSet<QString> agentRows()
    {
        QSet<QString> rows;
        for (const QJsonValue& v : m_app.ask("items").value(QStringLiteral("items")).toArray()) {
            const QString path = v.toObject().value(QStringLiteral("path")).toString();
            const qsizetype at = path.indexOf(QLatin1String("AgentRow"));
            if (at >= 0)
                rows.insert(path.left(path.indexOf(QLatin1Char('/'), at)));
        }
        return rows;
    }

    QString agentTexts()
    {
        QStringList texts;
        for (const QJsonValue& v : m_app.ask("items").value(QStringLiteral("items")).toArray())
            if (v.toObject().value(QStringLiteral("path")).toString().contains(QLatin1String("AgentRow")))
                texts << v.toObject().value(QStringLiteral("path")).toString() + QLatin1Char('=')
                        + v.toObject().value(QStringLiteral("text")).toString();
        return texts.join(QLatin1String(" | "));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_desktop.start());
        QVERIFY(ProbedDesktop::writeSettings({}));

        // `script` runs its command in $SHELL (else /bin/sh), and `exec -a` needs bash.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
        const QString own = folder(QStringLiteral("own-project"));
        m_own.setProcessEnvironment(env);
        m_own.setWorkingDirectory(own);
        m_own.start(QStringLiteral("script"), {QStringLiteral("-qfec"), QStringLiteral("exec -a claude sleep 300"), QStringLiteral("/dev/null")});
        QVERIFY(m_own.waitForStarted());
        // setsid forks and its first process ends at once: the stand-in's terminal is orphaned
        // and handed to an ancestor of the test, as the machine's other sessions are.
        const QString machine = folder(QStringLiteral("machine-project"));
        QProcess detach;
        detach.setProcessEnvironment(env);
        detach.setWorkingDirectory(machine);
        detach.setStandardInputFile(QProcess::nullDevice());
        detach.setStandardOutputFile(QProcess::nullDevice());
        detach.setStandardErrorFile(QProcess::nullDevice());
        detach.start(QStringLiteral("setsid"), {QStringLiteral("-f"), QStringLiteral("script"), QStringLiteral("-qfec"), QStringLiteral("exec -a claude sleep 300"), QStringLiteral("/dev/null")});
        QVERIFY(detach.waitForFinished(30000));
        QTRY_VERIFY_WITH_TIMEOUT(processIn(QStringLiteral("claude"), own) != 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT((m_machine = processIn(QStringLiteral("claude"), machine)) != 0, 30000);

        QVERIFY(m_app.start(TestPaths::binary(), m_folder.path()));
    }

    void cleanup() { HALVANE_JUDGE_APP_LOG(m_app); }

    void cleanupTestCase()
    {
        m_app.stop();
        if (m_machine > 0)
            ::kill(m_machine, SIGTERM);
        m_own.kill();
        m_own.waitForFinished(5000);
        m_desktop.stop();
    }

    void onlyTheTestsOwnAgentIsListed()
    {
        QProcess link;
        link.start(TestPaths::binary(), {QStringLiteral("halvane://open?tab=agents")});
        QVERIFY(link.waitForFinished(30000));
        QTRY_VERIFY_WITH_TIMEOUT(ProbedControls::notchOpen(m_app.ask("items")), 30000);
        // The pointer over the open notch keeps it open.
        for (const auto& [id, r] : ProbedControls::windows(m_app.ask("items")))
            if (r.y() == 0 && r.width() < 1900)
                m_desktop.hand().move(r.center().x(), 60);
        // Both stand-ins ran before the app started, so the scan that lists one lists the other.
        QTRY_VERIFY_WITH_TIMEOUT(!agentRows().isEmpty(), 60000);
        QVERIFY2(agentRows().size() == 1, qPrintable(agentTexts()));
    }
};

HALVANE_XVFB_TEST_MAIN(QCoreApplication, TestAgentsBeside)
#include "tst_agentsbeside.moc"
