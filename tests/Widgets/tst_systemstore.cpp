/*
 * Builds small proc and sys trees in a temporary folder, points a SystemStore at them and compares
 * the snapshot it holds after update() with figures worked out by hand. The larger tests are
 * data-driven: a "_data" slot fills a table, and the slot named without that ending runs once per
 * row. The card tests need no readings and hand a Snapshot they filled themselves to the static
 * cards(). The last two tests read the real machine, so they allow for figures that move between
 * two readings. A tree file has to be written before the start() or update() that is meant to see
 * it.
 */
#include "ProcessCpu.h"
#include "TestHome.h"

#include "Widgets/SystemStore.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>

namespace {

// A fixture tree standing in for "/": files are written by their path under the root.
struct Tree {
    // Deletes the folder with all its files when the Tree goes out of scope. The tests declare the
    // tree before the store, so the store is destroyed first.
    QTemporaryDir dir;
    QString root() const { return dir.path(); }
    QString filePath(const QString& relative) const { return dir.filePath(relative); }
    void write(const QString& relative, const QByteArray& text)
    {
        const QString path = dir.filePath(relative);
        // QFile creates a missing file but not its missing folders. mkpath also succeeds when the
        // folder already exists, so a file can be written again.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // Truncating makes a second write replace the whole text, which is how the tests move
        // counters on between two updates.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    void remove(const QString& relative) { QFile::remove(dir.filePath(relative)); }
    // A supply folder: "BAT0" with "type=Battery,capacity=50".
    void supply(const QString& name, const QString& files)
    {
        // "type=Battery,capacity=50" becomes a file "type" holding "Battery" and a file "capacity"
        // holding "50", each with the newline sysfs adds. Values can't contain a comma or an
        // equals sign. Files not named in the call stay as they were, so a later call can change
        // one reading alone.
        for (const QString& pair : files.split(u',', Qt::SkipEmptyParts)) {
            const QStringList kv = pair.split(u'=');
            write(QStringLiteral("sys/class/power_supply/") + name + u'/' + kv.value(0), kv.value(1).toUtf8() + "\n");
        }
    }
    void stat(quint64 user, quint64 system, quint64 idle)
    {
        // The fields are user, nice, system and idle; the rest are zero, so the total is just the
        // three arguments added up. The cpu0 line has unrelated figures that never change: a
        // reader that took it for the summary line would fail the tests.
        write(QStringLiteral("proc/stat"), QStringLiteral("cpu  %1 0 %2 %3 0 0 0 0 0 0\ncpu0 1 2 3 4\n").arg(user).arg(system).arg(idle).toLatin1());
    }
    void meminfo(qint64 totalKB, qint64 availableKB)
    {
        // MemFree is a token 1 kB, so used memory worked out from it instead of from MemAvailable
        // would miss the expected figures.
        write(QStringLiteral("proc/meminfo"), QStringLiteral("MemTotal:       %1 kB\nMemFree:  1 kB\nMemAvailable:   %2 kB\n").arg(totalKB).arg(availableKB).toLatin1());
    }
};

// Only the ten-second averages vary. psi(9.99, 0) gives "some avg10=9.99" and "full avg10=0.00",
// in the kernel's two-decimal form.
QByteArray psi(double some10, double full10)
{
    return QStringLiteral("some avg10=%1 avg60=0.00 avg300=0.00 total=1\nfull avg10=%2 avg60=0.00 avg300=0.00 total=1\n")
        .arg(some10, 0, 'f', 2)
        .arg(full10, 0, 'f', 2)
        .toLatin1();
}

QString run(const QString& program, const QStringList& args)
{
    // Blocks for up to ten seconds. A program that can't start yields an empty string, and error
    // output isn't returned.
    QProcess process;
    process.start(program, args);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

class TestSystemStore : public QObject {
    Q_OBJECT

private slots:
    void battery_data()
    {
        QTest::addColumn<QStringList>("supplies"); // "NAME:file=value,file=value"
        QTest::addColumn<int>("percent"); // -1: no battery
        QTest::addColumn<bool>("charging");

        QTest::newRow("no supplies") << QStringList() << -1 << false;
        QTest::newRow("mains only") << QStringList{"AC:type=Mains,online=1"} << -1 << false;
        QTest::newRow("capacity unclamped") << QStringList{"BAT0:type=Battery,capacity=104,status=Discharging"} << 104 << false;
        // 33999 of 50000 is 67.998 %, so rounding would give 68 where 67 is expected.
        QTest::newRow("energy fallback, truncating")
            << QStringList{"BAT0:type=Battery,energy_now=33999,energy_full=50000,status=Discharging"} << 67 << false;
        QTest::newRow("charge fallback") << QStringList{"BAT0:type=Battery,charge_now=1000,charge_full=4000"} << 25 << false;
        // Zero can't serve as the divisor, and the battery then counts as absent instead of empty.
        QTest::newRow("full of zero is no reading") << QStringList{"BAT0:type=Battery,energy_now=10,energy_full=0"} << -1 << false;
        // BAT0 comes first by name, so a store that ignored the scope file would report 40 and not
        // charging.
        QTest::newRow("a mouse's battery is skipped")
            << QStringList{"BAT0:type=Battery,capacity=40,scope=Device", "BAT1:type=Battery,capacity=80,status=Charging"}
            << 80 << true;
        QTest::newRow("only a device battery") << QStringList{"hidpp_battery_0:type=Battery,capacity=40,scope=Device"} << -1 << false;
        // BAT1 is written first, so the expected 90 shows that the name decides and not the order
        // of creation.
        QTest::newRow("first battery by name")
            << QStringList{"BAT1:type=Battery,capacity=20", "BAT0:type=Battery,capacity=90"} << 90 << false;
        // This row and the next differ only in the mains' online file: "Full" by itself doesn't
        // count as charging.
        QTest::newRow("full on mains is charging")
            << QStringList{"AC:type=Mains,online=1", "BAT0:type=Battery,capacity=100,status=Full"} << 100 << true;
        QTest::newRow("mains unplugged")
            << QStringList{"AC:type=Mains,online=0", "BAT0:type=Battery,capacity=100,status=Full"} << 100 << false;
        // "lots" isn't a number, so the percentage comes from the energy files: 5 of 10 is 50.
        QTest::newRow("odd capacity falls back")
            << QStringList{"BAT0:type=Battery,capacity=lots,energy_now=5,energy_full=10"} << 50 << false;
    }

    void battery()
    {
        QFETCH(QStringList, supplies);
        QFETCH(int, percent);
        QFETCH(bool, charging);
        Tree tree;
        // Only the first colon separates: "AC:type=Mains,online=1" gives the folder "AC" and the
        // files "type=Mains,online=1".
        for (const QString& supply : supplies)
            tree.supply(supply.section(u':', 0, 0), supply.section(u':', 1));
        // The first argument is the root under which proc and sys are looked up, the second the
        // volume whose space is measured.
        SystemStore store(tree.root(), tree.root());
        store.update();
        QCOMPARE(store.snap().battery.value_or(-1), percent);
        QCOMPARE(store.snap().charging, charging);
    }

    void pressure_data()
    {
        QTest::addColumn<QByteArray>("psiFile"); // empty: the kernel has none
        QTest::addColumn<qint64>("availableKB"); // of 1,000,000 kB
        QTest::addColumn<int>("status");

        const int ok = int(Status::ok), warning = int(Status::warning), critical = int(Status::critical);
        // 50,000 kB is 5 % of the total, which the rows without PSI would rate as more than ok.
        // The PSI figures win when they can be read.
        QTest::newRow("calm") << psi(0.5, 0) << qint64(50'000) << ok;
        // The limit itself counts: "some" at 10 is a warning while 9.99 is still ok. A "full" of 2
        // isn't enough for critical, which the row with 10 reaches.
        QTest::newRow("some stalls") << psi(10, 2) << qint64(500'000) << warning;
        QTest::newRow("some just under") << psi(9.99, 0) << qint64(500'000) << ok;
        QTest::newRow("full stalls") << psi(40, 10) << qint64(500'000) << critical;
        // Exactly 10 % is available, and the fallback warns only below that; one kB less, in the
        // next row, tips it over.
        QTest::newRow("no PSI, plenty") << QByteArray() << qint64(100'000) << ok;
        QTest::newRow("no PSI, under 10 %") << QByteArray() << qint64(99'999) << warning;
        QTest::newRow("no PSI, under 5 %") << QByteArray() << qint64(49'999) << critical;
        // The file exists but has no avg10 to parse, so the 4 % available decides.
        QTest::newRow("garbled PSI falls back") << QByteArray("some\n") << qint64(40'000) << critical;
    }

    void pressure()
    {
        QFETCH(QByteArray, psiFile);
        QFETCH(qint64, availableKB);
        QFETCH(int, status);
        Tree tree;
        tree.meminfo(1'000'000, availableKB);
        // An empty column means no file at all, not an empty file.
        if (!psiFile.isEmpty())
            tree.write("proc/pressure/memory", psiFile);
        SystemStore store(tree.root(), tree.root());
        store.update();
        QCOMPARE(int(store.snap().pressure), status);
        // The snapshot holds bytes, while meminfo counts in units of 1024 bytes. Used memory is
        // the total less what is available.
        QCOMPARE(store.snap().memTotal, qint64(1'000'000) * 1024);
        QCOMPARE(store.snap().memUsed, (1'000'000 - availableKB) * 1024);
    }

    void pressureLevels()
    {
        // The levels are matched exactly: 3 falls to ok and not to the nearest level, so a "2 or
        // more" comparison would fail here.
        QCOMPARE(SystemStore::pressureStatus(1), Status::ok);
        QCOMPARE(SystemStore::pressureStatus(2), Status::warning);
        QCOMPARE(SystemStore::pressureStatus(3), Status::ok);
        QCOMPARE(SystemStore::pressureStatus(4), Status::critical);
    }

    void cpuBetweenSamples()
    {
        Tree tree;
        tree.stat(100, 100, 800);
        SystemStore store(tree.root(), tree.root());
        // start() takes a sample itself: the 0.5 below is measured from this one.
        store.start();
        QCOMPARE(store.snap().cpu, 0.0); // the first sample has nothing to compare with

        // Busy time goes from 200 to 250 and idle from 800 to 850.
        tree.stat(130, 120, 850); // 50 busy of 100
        store.update();
        QCOMPARE(store.snap().cpu, 0.5);

        // Busy falls from 250 to 20 while the total rises from 1100 to 2020. The share must be 0,
        // not negative, and this sample must still become the baseline.
        tree.stat(10, 10, 2000); // counters reset: busy fell while the total grew
        store.update();
        QCOMPARE(store.snap().cpu, 0.0);
        // Busy rises by 30 and idle by 70 since the reset sample, hence 0.3. Measured from the
        // sample before the reset, busy would still have fallen.
        tree.stat(40, 10, 2070); // measured from the new baseline
        store.update();
        QCOMPARE(store.snap().cpu, 0.3);

        tree.write("proc/stat", "cpu  1 2\n"); // cut short: the previous value stays
        store.update();
        QCOMPARE(store.snap().cpu, 0.3);
        // These are the figures of the last complete sample, so both differences are zero. That
        // has to give 0 and not a division by zero.
        tree.stat(40, 10, 2070); // and so does the baseline
        store.update();
        QCOMPARE(store.snap().cpu, 0.0); // no tick passed
    }

    void failedReadsKeepValues()
    {
        Tree tree;
        tree.meminfo(1'000'000, 400'000);
        // filePath only joins the names and creates nothing, so the volume doesn't exist and its
        // reading fails.
        SystemStore store(tree.root(), tree.filePath("no such volume"));
        store.update();
        QCOMPARE(store.snap().diskFree, 0); // never read: 0 free of 1
        // A total of 1 instead of 0 keeps the used share defined: the disk card can divide by it
        // and shows a full ring.
        QCOMPARE(store.snap().diskTotal, 1);
        QCOMPARE(store.snap().memUsed, qint64(600'000) * 1024);
        // Used memory needs both figures, so a file with only the total leaves the earlier value
        // in place.
        tree.write("proc/meminfo", "MemTotal: 1000000 kB\n"); // truncated: no MemAvailable
        store.update();
        QCOMPARE(store.snap().memUsed, qint64(600'000) * 1024);
    }

    void publishesOnlyChanges()
    {
        Tree tree;
        tree.stat(100, 100, 800);
        tree.meminfo(1'000'000, 400'000);
        tree.supply("BAT0", "type=Battery,capacity=50");
        // A volume whose figures never move (procfs has no blocks): the free space of a real disk
        // changes whenever another process writes to it.
        SystemStore store(tree.root(), QStringLiteral("/proc"));
        QSignalSpy spy(&store, &SystemStore::snapChanged);
        store.update();
        QCOMPARE(spy.count(), 1);
        // The CPU share is 0 after the first sample and again after this one, so the two snapshots
        // are equal.
        store.update(); // no tick passed, nothing else moved
        QCOMPARE(spy.count(), 1);
        // Rewrites the capacity alone; the type file from the first call still marks the folder as
        // a battery.
        tree.supply("BAT0", "capacity=49");
        store.update();
        QCOMPARE(spy.count(), 2);
    }

    void cards_data()
    {
        QTest::addColumn<double>("cpu");
        QTest::addColumn<int>("battery"); // -1: none
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("cpuText");
        QTest::addColumn<QString>("cpuColor");
        QTest::addColumn<QString>("batteryColor");

        // The battery card goes between Memory and Disk, so Disk is last in both lists while index
        // 2 is the battery only when there is one.
        const QStringList three{"CPU", "Memory", "Disk"};
        const QStringList four{"CPU", "Memory", "Battery", "Disk"};
        QTest::newRow("no battery, idle") << 0.0 << -1 << three << "0%"
                                          << "#0a84ff"
                                          << "";
        // The limits belong to the calmer colour for the CPU: 0.6 is blue and 0.61 orange, 0.85
        // still orange. For the battery they belong to the more urgent one: 31 is green and 30
        // orange, 16 orange and 15 red.
        QTest::newRow("0.6 is blue") << 0.6 << 31 << four << "60%"
                                     << "#0a84ff"
                                     << "#30d158";
        QTest::newRow("0.85 is orange") << 0.85 << 30 << four << "85%"
                                        << "#ff9f0a"
                                        << "#ff9f0a";
        QTest::newRow("above 0.85 is red, never rounded up") << 0.999 << 16 << four << "99%"
                                                             << "#ff453a"
                                                             << "#ff9f0a";
        QTest::newRow("battery at 15 is red") << 0.61 << 15 << four << "61%"
                                              << "#ff9f0a"
                                              << "#ff453a";
        QTest::newRow("battery above 100 as reported") << 0.1 << 104 << four << "10%"
                                                       << "#0a84ff"
                                                       << "#30d158";
    }

    void cards()
    {
        QFETCH(double, cpu);
        QFETCH(int, battery);
        QFETCH(QStringList, titles);
        QFETCH(QString, cpuText);
        QFETCH(QString, cpuColor);
        QFETCH(QString, batteryColor);
        // The fields not set here matter too: charging is off, giving "on battery", and the disk
        // stands at 0 free of 1.
        SystemStore::Snapshot snap;
        snap.cpu = cpu;
        if (battery >= 0)
            snap.battery = battery;
        const auto cards = SystemStore::cards(snap, 8);
        QStringList shown;
        for (const auto& card : cards)
            shown << card.title;
        QCOMPARE(shown, titles);
        QCOMPARE(cards[0].text, cpuText);
        QCOMPARE(cards[0].caption, QStringLiteral("8 cores"));
        QCOMPARE(cards[0].color.name(), cpuColor);
        if (battery >= 0) {
            QCOMPARE(cards[2].text, QString::number(battery) + u'%');
            QCOMPARE(cards[2].color.name(), batteryColor);
            QCOMPARE(cards[2].caption, QStringLiteral("on battery"));
        }
        // A volume never read: nothing free of one byte, a full ring.
        QCOMPARE(cards.last().text, QStringLiteral("Zero KB"));
        QCOMPARE(cards.last().caption, QStringLiteral("free of 1 byte"));
        QCOMPARE(cards.last().value, 1.0);
    }

    void memoryCard()
    {
        SystemStore::Snapshot snap;
        // The LL suffix is needed, as 6 << 30 doesn't fit an int. The captions call these binary
        // units GB, and 6 of 8 is 75 %.
        snap.memUsed = 6LL << 30;
        snap.memTotal = 8LL << 30;
        snap.pressure = Status::warning;
        snap.charging = true;
        snap.battery = 50;
        const auto cards = SystemStore::cards(snap, 4);
        QCOMPARE(cards[1].text, QStringLiteral("75%"));
        QCOMPARE(cards[1].caption, QStringLiteral("6 GB of 8 GB · pressure high"));
        QCOMPARE(cards[1].color.name(), QStringLiteral("#ff9f0a"));
        QCOMPARE(cards[2].caption, QStringLiteral("on power"));
        snap.pressure = Status::critical;
        QVERIFY(SystemStore::cards(snap, 4)[1].caption.endsWith(QStringLiteral("pressure critical")));
    }

    // The figures agree with what the system's own tools read on this machine.
    void agreesWithTheSystemTools()
    {
        // Without arguments the store reads the real system.
        SystemStore store;
        store.start();
        // Once the padding is collapsed, field 0 is "Mem:", field 1 the total and field 6 the
        // available memory. value() returns an empty string for a missing field, so unexpected
        // output fails the comparison instead of crashing.
        const QStringList mem = run("free", {"-b"}).split(u'\n').filter(QRegularExpression("^Mem:")).value(0).simplified().split(u' ');
        const qint64 freeTotal = mem.value(1).toLongLong();
        const qint64 freeUsed = freeTotal - mem.value(6).toLongLong(); // total − available
        QCOMPARE(store.snap().memTotal, freeTotal);
        // Two percent of the total is allowed, as other processes take and release memory between
        // the two readings.
        QVERIFY2(qAbs(store.snap().memUsed - freeUsed) <= freeTotal / 50, qPrintable(mem.join(u' ')));

        const QStringList df = run("df", {"-B1", "--output=size,avail", "/"}).split(u'\n').value(1).simplified().split(u' ');
        QCOMPARE(store.snap().diskTotal, df.value(0).toLongLong());
        QVERIFY(qAbs(store.snap().diskFree - df.value(1).toLongLong()) <= store.snap().diskTotal / 100);

        const int cores = run("getconf", {"_NPROCESSORS_ONLN"}).trimmed().toInt();
        QCOMPARE(store.cards().first().caption, QString::number(cores) + QStringLiteral(" cores"));
    }

    void cpuSeesASpinningChild()
    {
        SystemStore store;
        // Sets the baseline before the child exists, so the next reading covers the child's whole
        // life.
        store.update();
        QProcess spinner;
        // The colon is built into the shell, so the loop starts no further processes and its CPU
        // time is all counted under this one id.
        spinner.start("sh", {"-c", "while :; do :; done"});
        QVERIFY(spinner.waitForStarted());
        // The span a reading measures lasts until the child has kept a core busy for a third of a
        // second, however long the machine takes to give it that.
        QTRY_VERIFY_WITH_TIMEOUT(processCpu(spinner.processId()).own >= 1.0 / 3, 60000);
        store.update();
        // Stopped before the check, because a failed check leaves the slot at once.
        spinner.kill();
        spinner.waitForFinished();
        const int cores = SystemStats::processors();
        // A child that kept one core busy throughout would add 1/cores, 0.125 with 8 cores. Half
        // of that, 0.0625, is enough, since the child may have had to wait for its core.
        QVERIFY2(store.snap().cpu >= 0.5 / cores, qPrintable(QString::number(store.snap().cpu)));
    }
};

HALVANE_TEST_MAIN(TestSystemStore)
#include "tst_systemstore.moc"
