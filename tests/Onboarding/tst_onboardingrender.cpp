// The welcome window's six pages drawn off-screen, and `brask _render-onboarding` end to end.

#include "CLI/RunBinary.h"
#include "Command/CommandStore.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Onboarding/OnboardingSession.h"
#include "Onboarding/PermissionsModel.h"
#include "TestHome.h"
#include "Views/OffscreenRenderer.h"

#include <QDir>
#include <QImage>

namespace {

struct AllRows final : PermissionServices {
    bool accessibilityAvailable() const override { return true; }
    void enableScreenshots() override { }
};

// Kept beside the test binary so a failing run leaves the pictures to look at.
QString outputDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/onboarding-renders");
    QDir().mkpath(dir);
    return dir;
}

// Near-white pixels above the footer: the page's headings and texts (the background alone has none).
int brightPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height() - 70; ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) > 200;
    return n;
}

// The tool's own lines on standard error, without what Qt itself may note there.
QStringList braskLines(const QByteArray& err)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(err).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("brask: ")))
            lines << line;
    return lines;
}

} // namespace

class TestOnboardingRender : public QObject {
    Q_OBJECT
private slots:
    void pages_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("packs");
        QTest::newRow("welcome") << 0 << QStringList { "everyday" };
        QTest::newRow("packs") << 1 << QStringList { "everyday", "developer" };
        QTest::newRow("try it") << 2 << QStringList { "everyday" };
        QTest::newRow("search") << 3 << QStringList { "everyday" };
        QTest::newRow("permissions") << 4 << QStringList { "everyday", "creative", "work", "developer" };
        QTest::newRow("done") << 5 << QStringList { "everyday", "creative" };
    }
    void pages()
    {
        QFETCH(int, step);
        QFETCH(QStringList, packs);
        NotchModel model;
        CommandStore command;
        NotchGeometry geometry;
        AllRows rows;
        OnboardingSession session(model);
        session.setCommand(&command);
        session.setPermissions(&rows);
        OffscreenRenderer::Options options;
        options.properties = { { "initialStep", step }, { "initialPacks", packs }, { "animated", false } };
        options.singletons = { &model, &command, &geometry, &session };
        const auto image
            = OffscreenRenderer::render(OffscreenRenderer::view("Onboarding/OnboardingView"), { 900, 590 }, options);
        QVERIFY2(image.has_value(), image ? "" : qPrintable(image.error().message));
        QCOMPARE(image->size(), QSize(900, 590));
        QVERIFY(image->save(outputDir() + QStringLiteral("/step%1.png").arg(step)));
        QVERIFY2(brightPixels(*image) > 2000, qPrintable(QString::number(brightPixels(*image))));
        // The background's near-black corner, under no page content.
        QVERIFY(qGray(image->pixel(2, 587)) < 60);
    }

    void renderCommand()
    {
        QTemporaryDir home;
        const QString dir = home.path() + QStringLiteral("/onb");
        QVERIFY(QDir().mkpath(dir));
        const BinaryRun run = runBinary({ "brask", "_render-onboarding", dir }, home.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("rendered to %1\n").arg(dir));
        for (int step = 0; step <= 5; ++step) {
            const QImage page(dir + QStringLiteral("/onb%1.png").arg(step));
            QCOMPARE(page.size(), QSize(1800, 1180));
        }
    }

    void renderCommandIntoAMissingFolder()
    {
        QTemporaryDir home;
        const QString dir = home.path() + QStringLiteral("/nowhere");
        const BinaryRun run = runBinary({ "brask", "_render-onboarding", dir }, home.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("rendered to %1\n").arg(dir));
        QCOMPARE(braskLines(run.err).size(), 6);
        QVERIFY(!QFileInfo::exists(dir));
    }

    void renderCommandWithoutAFolder()
    {
        QTemporaryDir home;
        const BinaryRun run = runBinary({ "brask", "_render-onboarding" }, home.path());
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(braskLines(run.err), QStringList { "brask: Usage: brask _render-onboarding DIR" });
    }
};

HALVANE_TEST_GUI_MAIN(TestOnboardingRender)
#include "tst_onboardingrender.moc"
