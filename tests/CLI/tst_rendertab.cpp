#include "RunBinary.h"
#include "TestHome.h"

#include <QImageReader>

// `brask _render-tab` end to end: the built executable in a temporary HOME.
class TestRenderTab : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    BinaryRun brask(const QStringList& words) { return runBinary(QStringList{"brask", "_render-tab"} + words, m_home.path()); }
    QString file(const QString& name) const { return m_home.filePath(name); }

    void saveScale(double scale)
    {
        QDir().mkpath(m_home.filePath(".config/halvane"));
        QFile settings(m_home.filePath(".config/halvane/settings.json"));
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(QStringLiteral("{\"notchScale\": %1}").arg(scale).toUtf8());
    }

private slots:
    void init() { QFile::remove(m_home.filePath(".config/halvane/settings.json")); }

    void drawsAtTheNotchScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("default scale") << 0.0 << QSize(1360, 600);
        QTest::newRow("saved scale 1.2") << 1.2 << QSize(1632, 720);
    }

    void drawsAtTheNotchScale()
    {
        QFETCH(double, scale);
        QFETCH(QSize, pixels);
        if (scale > 0)
            saveScale(scale);
        const QString out = file("s.png");
        const BinaryRun run = brask({"system", out});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.trimmed(), ("Wrote " + out).toUtf8());
        QCOMPARE(QImageReader(out).size(), pixels);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("tab words are case-sensitive") << QStringList{"Agents", "x.png"} << 2 << "brask: Unknown tab Agents";
        QTest::newRow("shelf can't be drawn") << QStringList{"shelf", "x.png"} << 2 << "brask: Unknown tab shelf";
        QTest::newRow("a tab still to come") << QStringList{"clipboard", "x.png"} << 1 << "brask: _render-tab clipboard isn't available yet.";
        QTest::newRow("missing file") << QStringList{"system"} << 2 << "brask: Usage: brask _render-tab TAB FILE.png";
    }

    void refusals()
    {
        QFETCH(QStringList, words);
        QFETCH(int, status);
        QFETCH(QString, error);
        const BinaryRun run = brask(words);
        QCOMPARE(run.status, status);
        // Qt may warn about the runtime folder first; the tool's own line is the last.
        QCOMPARE(QString::fromUtf8(run.err).trimmed().split(u'\n').last(), error);
        QVERIFY(!QFile::exists(file("x.png")));
    }

    // Beside a running application the render takes nothing it relies on: the spool's waiting
    // events and the application's pid file stay as they were.
    void agentsLeavesTheApplicationsFiles()
    {
        const QString root = m_home.filePath(".halvane");
        QVERIFY(QDir().mkpath(root + "/events"));
        const QString event = root + "/events/" + QString::number(QDateTime::currentSecsSinceEpoch()) + "000-1.json";
        const QByteArray eventText = R"({"agent":"push","payload":{"title":"Build done"}})";
        QFile e(event);
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.write(eventText);
        e.close();
        QProcess other; // another live process stands for the application
        other.start("sleep", {"60"});
        QVERIFY(other.waitForStarted());
        const QByteArray pid = QByteArray::number(other.processId()) + "\n";
        QFile p(root + "/app.pid");
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write(pid);
        p.close();

        const BinaryRun run = brask({"agents", file("a.png")});
        other.kill();
        other.waitForFinished();
        QCOMPARE(run.status, 0);
        QFile readEvent(event);
        QVERIFY(readEvent.open(QIODevice::ReadOnly));
        QCOMPARE(readEvent.readAll(), eventText);
        QFile readPid(root + "/app.pid");
        QVERIFY(readPid.open(QIODevice::ReadOnly));
        QCOMPARE(readPid.readAll(), pid);
    }
};

HALVANE_TEST_MAIN(TestRenderTab)
#include "tst_rendertab.moc"
