// The report a bug may carry: its exact lines from a machine and an app given to it, and one run
// on this machine's own facts.

#include "Agents/AgentStore.h"
#include "Agents/Hooks/HookInstaller.h"
#include "Custom/CustomWidgetStore.h"
#include "Notch/NotchModel.h"
#include "Onboarding/Diagnostics.h"
#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Support/Settings/OnboardingSettings.h"
#include "TestHome.h"

#include <QDir>
#include <QJsonArray>

namespace {

// Kept apart from the literals so the expected lines join their facts with the same separator
// throughout.
const QString kDot = QStringLiteral(" \u00B7 ");

// A fixed machine whose facts sit where the rounding can be told: exactly 16 GiB reads as "16 GB",
// and 7300 s, a little over two hours, reads as "2 h". The rows of lines() copy it and alter one
// field.
SystemInfo::Snapshot machine()
{
    SystemInfo::Snapshot m;
    m.kernelRelease = QStringLiteral("6.1.0-18-amd64");
    m.osName = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    m.model = QStringLiteral("ThinkPad X1");
    m.processor = QStringLiteral("Intel(R) Core(TM) i7");
    m.architecture = QStringLiteral("x86_64");
    // Widened before the shift: 16 << 30 is 2^34, which a 32-bit int can't hold.
    m.memoryBytes = quint64(16) << 30;
    m.uptimeSeconds = 7300;
    m.screens = 1;
    m.locale = QStringLiteral("en_GB");
    return m;
}

// Handed to the report as its current time, so the running time in the expected lines comes from
// subtraction and not from the wall clock.
const QDateTime kNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0));

} // namespace

class TestDiagnostics : public QObject {
    Q_OBJECT

private slots:
    // With no app facts the report ends after the uptime line, six lines in all. The start lies
    // 600 s before kNow, which gives "app running 10 min".
    void outsideTheAppOnlyTheMachine()
    {
        QCOMPARE(Diagnostics::report(machine(), std::nullopt, kNow.addSecs(-600), kNow),
                 QStringLiteral("Halvane dev (0)\n"
                                "Linux 6.1.0-18-amd64")
                     + kDot + QStringLiteral("Debian GNU/Linux 12 (bookworm)\n"
                                             "Computer ThinkPad X1")
                     + kDot + QStringLiteral("Intel(R) Core(TM) i7") + kDot
                     + QStringLiteral("16 GB\n"
                                      "Displays 1 (notch: no)\n"
                                      "Locale en_GB\n"
                                      "Uptime 2 h")
                     + kDot + QStringLiteral("app running 10 min"));
    }

    // Each row changes one fact and names the line it shows in (0-based) as it must read.
    void lines_data()
    {
        QTest::addColumn<QStringList>("packs");
        QTest::addColumn<bool>("hideAll");
        QTest::addColumn<QString>("codex"); // "", "conflict" or "ours"
        QTest::addColumn<QString>("field"); // of the machine: "memory-1", "screens", "uptime", "os", "cpu"
        QTest::addColumn<int>("runningSeconds");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");

        // Stored as work, creative but listed the other way round, so the stored order does not
        // reach the report.
        QTest::newRow("packs sorted by title") << QStringList{"work", "creative"} << false << ""
                                               << "" << 60 << 7
                                               << "Packs Creative, Work & study";
        QTest::newRow("developer before everyday") << QStringList{"everyday", "developer"} << false << ""
                                                   << ""
                                                   << 60 << 7 << "Packs Developer, Everyday";
        // An empty list keeps its label and the space after it. The line is not dropped, so the
        // lines below keep their numbers.
        QTest::newRow("no packs") << QStringList() << false << ""
                                  << "" << 60 << 7 << "Packs ";
        QTest::newRow("every tab hidden") << QStringList() << true << ""
                                          << "" << 60 << 5 << "Tabs ";
        // A notify line that runs another program does not count as connected, even though the
        // Codex config exists and has the key.
        QTest::newRow("a foreign notify line") << QStringList() << false << "conflict"
                                               << "" << 60 << 8
                                               << "Agents connected: Claude no, Codex no, Cursor no, OpenCode no";
        QTest::newRow("our notify line") << QStringList() << false << "ours"
                                         << "" << 60 << 8
                                         << "Agents connected: Claude no, Codex yes, Cursor no, OpenCode no";
        // 2^34 - 1 bytes must read as 15 GB: the size is rounded down to whole GiB, where rounding
        // to the nearest would still give 16.
        QTest::newRow("one byte under 16 GiB") << QStringList() << false << ""
                                               << "memory-1" << 60 << 2
                                               << "Computer ThinkPad X1" + kDot + "Intel(R) Core(TM) i7" + kDot
                + "15 GB";
        // The architecture takes the place of an empty processor name, so the line keeps three
        // parts.
        QTest::newRow("no processor name") << QStringList() << false << ""
                                           << "cpu" << 60 << 2
                                           << "Computer ThinkPad X1" + kDot + "x86_64" + kDot + "16 GB";
        // The separator goes with the missing name, so the line does not end in a dangling dot.
        QTest::newRow("no os name") << QStringList() << false << ""
                                    << "os" << 60 << 1 << "Linux 6.1.0-18-amd64";
        QTest::newRow("two screens") << QStringList() << false << ""
                                     << "screens" << 60 << 3
                                     << "Displays 2 (notch: no)";
        // Both times are cut, not rounded: 59 s is 0 min, and 59 * 60 = 3540 s is 0 h. Rounding to
        // the nearest would give 1 for each.
        QTest::newRow("59 s running, 59 min up") << QStringList() << false << ""
                                                 << "uptime" << 59 << 11
                                                 << "Uptime 0 h" + kDot + "app running 0 min";
        QTest::newRow("no update check") << QStringList() << false << ""
                                         << "" << 60 << 10
                                         << "Updates: last checked never";
    }

    void lines()
    {
        QFETCH(QStringList, packs);
        QFETCH(bool, hideAll);
        QFETCH(QString, codex);
        QFETCH(QString, field);
        QFETCH(int, runningSeconds);
        QFETCH(int, line);
        QFETCH(QString, expected);

        // The defaults and the Codex config outlive a row, so each row writes its own packs, the
        // empty list included, and starts without a config file.
        Defaults::shared().set(Settings::packs, packs);
        QDir().mkpath(Paths::codexHome());
        QFile::remove(Paths::codexConfig());
        if (codex == "conflict")
            QVERIFY(AtomicFile::write(Paths::codexConfig(), "notify = [\"/usr/bin/other\", \"x\"]\n"));
        else if (codex == "ours")
            QVERIFY(HookInstaller::installCodex(false));
        NotchModel model{Defaults::shared()};
        // Set for both values of hideAll, so a row does not rest on what an earlier one left
        // hidden in the shared defaults.
        for (const NotchTab& tab : NotchTab::builtIns())
            model.setHidden(tab, hideAll);
        CustomWidgetStore widgets{Defaults::shared()};
        AgentStore agents;

        // A copy, so the change below stays within this row. A field name that matches no branch,
        // such as the empty one, leaves the machine as it was.
        SystemInfo::Snapshot m = machine();
        if (field == "memory-1")
            m.memoryBytes = (quint64(16) << 30) - 1;
        else if (field == "screens")
            m.screens = 2;
        else if (field == "uptime")
            m.uptimeSeconds = 59 * 60;
        else if (field == "os")
            m.osName.clear();
        else if (field == "cpu")
            m.processor.clear();

        const QString report = Diagnostics::report(m, Diagnostics::appFacts(Defaults::shared(), model, widgets, agents),
                                                   kNow.addSecs(-runningSeconds), kNow);
        // A newline at the end would make the split below yield an extra, empty line.
        QVERIFY(!report.endsWith(QLatin1Char('\n')));
        const QStringList lines = report.split(QLatin1Char('\n'));
        // Checked before the lookup: a failed QCOMPARE returns from the test, so at(line) is not
        // reached with an index past the end.
        QCOMPARE(lines.size(), 12);
        QCOMPARE(lines.at(line), expected);
    }

    // The visible built-in tabs in the user's order, by title.
    void tabsInTheUsersOrder()
    {
        NotchModel model{Defaults::shared()};
        // Leaves three tabs visible, so the order can be compared whole.
        for (const NotchTab& tab : NotchTab::builtIns())
            model.setHidden(tab, tab.key() != "later" && tab.key() != "agents" && tab.key() != "media");
        // Names only two of the three visible tabs. The one left out, agents, is expected after
        // them, so a partial order neither loses a tab nor moves it to the front.
        model.setOrder({*NotchTab::fromKey("later"), *NotchTab::fromKey("media")});
        CustomWidgetStore widgets{Defaults::shared()};
        AgentStore agents;
        const Diagnostics::AppFacts facts = Diagnostics::appFacts(Defaults::shared(), model, widgets, agents);
        QStringList expected;
        // Titles are looked up by key, so rewording a title does not break this test. The result
        // is dereferenced unchecked, so the keys must be those of existing tabs.
        for (const char* key : {"later", "media", "agents"})
            expected << NotchTab::fromKey(key)->title();
        QCOMPARE(facts.tabs, expected);
    }

    // The first call fixes the time and later calls return it, so a caller that wants the real
    // launch time has to read it early.
    void launchedAtIsFixedByItsFirstRead()
    {
        const QDateTime first = Diagnostics::launchedAt();
        // Read again once the clock has moved on, where a time read afresh would differ.
        QTRY_VERIFY(QDateTime::currentDateTime() > first);
        QCOMPARE(Diagnostics::launchedAt(), first);
    }

    // This machine's own facts.
    void onThisMachine()
    {
        const SystemInfo::Snapshot m = SystemInfo::current();
        // Start and current time are the same here, since only the shape of the report matters: no
        // app facts, hence six lines.
        const QStringList lines = Diagnostics::report(m, std::nullopt, kNow, kNow).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 6);
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("Linux ")), qPrintable(lines.at(1)));
        QVERIFY(!m.kernelRelease.isEmpty());
        QVERIFY(m.memoryBytes > 0);
        QVERIFY(m.uptimeSeconds > 0);
        QCOMPARE(m.screens, 0); // no GUI application in this test
    }

    // Covers a value in quotes, which are stripped, a bare one, and a file without PRETTY_NAME.
    // The last gives an empty string: NAME is not used instead.
    void osReleaseAndCpuinfoParsing_data()
    {
        QTest::addColumn<QByteArray>("osRelease");
        QTest::addColumn<QString>("pretty");
        QTest::newRow("quoted") << QByteArray("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n")
                                << "Debian GNU/Linux 12 (bookworm)";
        QTest::newRow("bare") << QByteArray("PRETTY_NAME=Arch\n") << "Arch";
        QTest::newRow("none") << QByteArray("NAME=Foo\n") << "";
    }

    void osReleaseAndCpuinfoParsing()
    {
        QFETCH(QByteArray, osRelease);
        QFETCH(QString, pretty);
        QCOMPARE(SystemInfo::prettyName(osRelease), pretty);
        // The two processors carry different names, so taking the last match would show. This
        // check does not depend on the row and repeats with each.
        QCOMPARE(SystemInfo::firstModelName("processor\t: 0\nmodel name\t: AMD Ryzen 7\n\nprocessor\t: 1\n"
                                            "model name\t: other\n"),
                 QStringLiteral("AMD Ryzen 7"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
HALVANE_TEST_MAIN(TestDiagnostics)
#include "tst_diagnostics.moc"
