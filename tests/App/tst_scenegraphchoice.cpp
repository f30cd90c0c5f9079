// The scene graph the app picks on X11: as a table of renderer strings and overrides, and end to
// end on a private Xvfb (whose OpenGL is Mesa's llvmpipe), where the software path must leave
// the GL driver out of the running app.

#include "App/SceneGraphChoice.h"
#include "CLI/RunBinary.h"
#include "Platform/PlatformInfo.h"
#include "ProcessMaps.h"
#include "QuietSpan.h"
#include "TestHome.h"
#include "Xvfb.h"

#include <QFile>

#include <csignal>

using SceneGraphChoice::Graph;

Q_DECLARE_METATYPE(SceneGraphChoice::Graph)

namespace {

QByteArray readPid(const QString& home)
{
    QFile file(home + QStringLiteral("/.halvane/app.pid"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parts of Mesa that the GL stack maps once a display's driver is loaded.
bool mapsGlDriver(const QByteArray& maps) { return maps.contains("libLLVM") || maps.contains("_dri.so"); }

} // namespace

class TestSceneGraphChoice : public QObject {
    Q_OBJECT
    Xvfb m_xvfb;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_xvfb.start()); }

    void choose_data()
    {
        QTest::addColumn<QByteArray>("override");
        QTest::addColumn<QByteArray>("renderer"); // "-": no OpenGL answered
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<bool>("probed");

        QTest::newRow("llvmpipe") << QByteArray() << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << Graph::Software << true;
        QTest::newRow("softpipe") << QByteArray() << QByteArray("softpipe") << Graph::Software << true;
        QTest::newRow("swrast") << QByteArray() << QByteArray("swrast") << Graph::Software << true;
        QTest::newRow("classic swrast") << QByteArray() << QByteArray("Mesa X11 Software Rasterizer") << Graph::Software << true;
        QTest::newRow("case") << QByteArray() << QByteArray("LLVMpipe") << Graph::Software << true;
        QTest::newRow("radeon") << QByteArray() << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)")
                                << Graph::OpenGL << true;
        QTest::newRow("intel") << QByteArray() << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << Graph::OpenGL << true;
        QTest::newRow("virgl") << QByteArray() << QByteArray("virgl (Intel UHD Graphics)") << Graph::OpenGL << true;
        QTest::newRow("nvidia vendor") << QByteArray() << QByteArray("NVIDIA Corporation") << Graph::OpenGL << true;
        QTest::newRow("no GL") << QByteArray() << QByteArray("-") << Graph::Software << true;
        QTest::newRow("force software") << QByteArray("software") << QByteArray("AMD Radeon RX 6600") << Graph::Software << false;
        QTest::newRow("force opengl") << QByteArray("opengl") << QByteArray("llvmpipe") << Graph::OpenGL << false;
        QTest::newRow("force, any case") << QByteArray(" OpenGL\n") << QByteArray("-") << Graph::OpenGL << false;
        QTest::newRow("unknown override") << QByteArray("vulkan") << QByteArray("llvmpipe") << Graph::Software << true;
    }

    void choose()
    {
        QFETCH(QByteArray, override);
        QFETCH(QByteArray, renderer);
        QFETCH(Graph, graph);
        QFETCH(bool, probed);
        bool asked = false;
        const Graph chosen = SceneGraphChoice::choose(override, [&]() -> std::optional<QByteArray> {
            asked = true;
            return renderer == "-" ? std::nullopt : std::optional(renderer);
        });
        QCOMPARE(chosen, graph);
        QCOMPARE(asked, probed);
    }

    // Under the software scene graph a frame follows the animation step that asked for it at
    // once, instead of waking the app again after Qt's idle delay; a delay the user set stands.
    void frameDelay_data()
    {
        QTest::addColumn<QByteArray>("override");
        QTest::addColumn<QByteArray>("userDelay"); // "-": unset
        QTest::addColumn<QByteArray>("delay"); // "-": left unset
        QTest::newRow("software") << QByteArray("software") << QByteArray("-") << QByteArray("0");
        QTest::newRow("software, user's delay") << QByteArray("software") << QByteArray("8") << QByteArray("8");
        QTest::newRow("opengl") << QByteArray("opengl") << QByteArray("-") << QByteArray("-");
    }

    void frameDelay()
    {
        QFETCH(QByteArray, override);
        QFETCH(QByteArray, userDelay);
        QFETCH(QByteArray, delay);
        const QByteArray backend = qgetenv("QT_QUICK_BACKEND");
        qunsetenv("QT_QUICK_BACKEND");
        qputenv("HALVANE_SCENE_GRAPH", override);
        if (userDelay == "-")
            qunsetenv("QT_QPA_UPDATE_IDLE_TIME");
        else
            qputenv("QT_QPA_UPDATE_IDLE_TIME", userDelay);
        SceneGraphChoice::applyBeforeApplication();
        const bool set = qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME");
        const QByteArray got = qgetenv("QT_QPA_UPDATE_IDLE_TIME");
        qunsetenv("QT_QPA_UPDATE_IDLE_TIME");
        qunsetenv("HALVANE_SCENE_GRAPH");
        qputenv("QT_QUICK_BACKEND", backend);
        QCOMPARE(set ? got : QByteArray("-"), delay);
    }

    // The probe names the real driver, and loading that driver happened in another process.
    void probeLeavesTheDriverOut()
    {
        const std::optional<QByteArray> renderer = PlatformInfo::glRenderer();
        QVERIFY(renderer.has_value());
        QVERIFY2(SceneGraphChoice::isSoftwareRenderer(*renderer), renderer->constData());
        QVERIFY(!mapsGlDriver(mapsOf(QCoreApplication::applicationPid())));

        const QByteArray display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        QCOMPARE(PlatformInfo::glRenderer(), std::nullopt);
        qputenv("DISPLAY", display);
    }

    // The running app on the Xvfb: the software scene graph maps no GL driver; the override
    // brings OpenGL, and with it the driver, back.
    void runningApp_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<bool>("driverMapped");
        QTest::newRow("chosen") << QString() << false;
        QTest::newRow("opengl override") << QStringLiteral("opengl") << true;
    }

    void runningApp()
    {
        QFETCH(QString, override);
        QFETCH(bool, driverMapped);
        QTemporaryDir home;
        QProcessEnvironment env = binaryEnvironment(home.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.insert(QStringLiteral("HALVANE_SCENE_GRAPH"), override);
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(TestPaths::binary(), {});
        QVERIFY(app.waitForStarted());
        const QByteArray pid = QByteArray::number(app.processId());
        // A loaded machine (two cores running other on-screen tests beside) may take its time to
        // start the app: a generous deadline, and what the app said when it never got there.
        if (!QTest::qWaitFor([&] { return readPid(home.path()) == pid; }, 60000))
            QFAIL(qPrintable(QStringLiteral("no pid written; the app said: ")
                             + QString::fromLocal8Bit(app.readAllStandardOutput() + app.readAllStandardError())));
        // The notch window is up once the app has written its pid. Its first frame loads the GL
        // driver when it uses one, later on a loaded machine: wait for it where it is expected,
        // and give the software scene graph the same moment to prove it loads none.
        QByteArray maps;
        if (driverMapped) {
            QTRY_VERIFY_WITH_TIMEOUT(mapsGlDriver(maps = mapsOf(app.processId())), 10000);
        } else {
            // What must not come: the driver mapped. Nothing outside the app tells of its first
            // frame: the span.
            QuietSpan::hold(500);
            maps = mapsOf(app.processId());
        }
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(10000));
        QVERIFY(maps.contains("libQt6Quick"));
        QCOMPARE(mapsGlDriver(maps), driverMapped);
    }
};

HALVANE_TEST_MAIN(TestSceneGraphChoice)
#include "tst_scenegraphchoice.moc"
