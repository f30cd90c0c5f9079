// The settings window drawn off-screen: the sidebar with and without matches and the General
// pane, in a light and a dark palette; and `brask _render-settings` end to end.

#include "CLI/RunBinary.h"
#include "Support/Defaults.h"
#include "SettingsRenders.h"
#include "TestHome.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>

class TestSettingsRender : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QGuiApplication::setPalette(QPalette()); }

    void generalPane_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("dark");
        // Window text, button, light, dark, mid, text, bright text, base, window.
        QTest::newRow("light") << QPalette(Qt::black, QColor(230, 230, 230), Qt::white, QColor(160, 160, 160),
                                           QColor(200, 200, 200), Qt::black, Qt::white, Qt::white, QColor(240, 240, 240))
                               << false;
        QTest::newRow("dark") << QPalette(Qt::white, QColor(60, 60, 62), QColor(90, 90, 92), QColor(20, 20, 22),
                                          QColor(45, 45, 47), Qt::white, Qt::white, QColor(28, 28, 30), QColor(36, 36, 38))
                              << true;
    }

    void generalPane()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, dark);
        QGuiApplication::setPalette(palette);
        const auto image = renderSettingsWindow();
        QVERIFY2(image, image ? "" : qPrintable(image.error().message));
        QCOMPARE(image->size(), QSize(942, 704));
        QVERIFY(image->save(settingsRenderDir() + QStringLiteral("/general-%1.png").arg(QTest::currentDataTag())));
        // The detail column's background follows the palette.
        QCOMPARE(qGray(image->pixel(930, 40)) < 128, dark);
        // The header, the groups and their rows fill the detail column; the sidebar has its rows.
        QVERIFY2(inkPixels(*image, {260, 40, 660, 640}) > 8000, qPrintable(QString::number(inkPixels(*image, {260, 40, 660, 640}))));
        QVERIFY(inkPixels(*image, {10, 60, 200, 300}) > 1500);
    }

    // A query that matches nothing empties the sidebar but for its one line; the pane stays.
    void noSettingsFound()
    {
        const auto all = renderSettingsWindow();
        const auto none = renderSettingsWindow(QStringLiteral("xyz"));
        QVERIFY(all && none);
        QVERIFY(none->save(settingsRenderDir() + QStringLiteral("/no-settings-found.png")));
        const QRect list(10, 60, 200, 500);
        QVERIFY2(inkPixels(*none, list) * 5 < inkPixels(*all, list),
                 qPrintable(QStringLiteral("%1 vs %2").arg(inkPixels(*none, list)).arg(inkPixels(*all, list))));
        QVERIFY(inkPixels(*none, list) > 50); // "No settings found"
        QVERIFY(inkPixels(*none, {260, 40, 660, 640}) > 8000);
    }

    void renderCommand()
    {
        QTemporaryDir home;
        const QString file = home.path() + QStringLiteral("/x.png");
        const BinaryRun run = runBinary({"brask", "_render-settings", file, "--page", "tabs"}, home.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("Wrote %1\n").arg(file));
        QCOMPARE(QImage(file).size(), QSize(1720, 1240));
        QFile settings(home.path() + QStringLiteral("/.config/halvane/settings.json"));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(settings.readAll()).object().value(QStringLiteral("settingsPage")).toString(),
                 QStringLiteral("tabs"));
    }

    // The page can't be remembered: `brask` says so, once, and still renders.
    void renderCommandTellsSettingsCantBeSaved()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".config/halvane"))));
        QVERIFY(QFile::link(home.filePath(QStringLiteral("gone/settings.json")),
                            home.filePath(QStringLiteral(".config/halvane/settings.json"))));
        const QString file = home.filePath(QStringLiteral("x.png"));
        const BinaryRun run = runBinary({"brask", "_render-settings", file, "--page", "tabs"}, home.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(QImage(file).size(), QSize(1720, 1240));
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(err.contains(QStringLiteral("brask: Settings can't be saved: the folder it goes in is missing.\n")), qPrintable(err));
        QCOMPARE(err.count(QStringLiteral("Settings can't be saved")), 1);
    }

    void renderCommandWithoutAFile()
    {
        QTemporaryDir home;
        const BinaryRun run = runBinary({"brask", "_render-settings"}, home.path());
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(QString::fromUtf8(run.err).contains(QStringLiteral("brask: Usage: brask _render-settings FILE.png [--page P]\n")));
    }
};

HALVANE_TEST_GUI_MAIN(TestSettingsRender)
#include "tst_settingsrender.moc"
