// image://agent/<kind>: an installed agent application's template mark tinted for the view,
// its size as asked, and one clear pixel for an agent without a picture.
#include "TestHome.h"
#include "Views/AgentImageProvider.h"

#include <QImage>

class TestAgentImages : public QObject {
    Q_OBJECT

private slots:
    void marksAreTintedAndMissingOnesEmpty()
    {
        // A made-up Claude desktop application: a desktop file, its program, its resources.
        const QString dir = TestHome::path() + "/apps/claude";
        QDir().mkpath(dir + "/resources");
        QFile program(dir + "/claude-desktop");
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        program.setPermissions(program.permissions() | QFile::ExeOwner);
        QImage mark(32, 32, QImage::Format_ARGB32);
        mark.fill(Qt::transparent);
        for (int y = 8; y < 24; ++y)
            for (int x = 8; x < 24; ++x)
                mark.setPixelColor(x, y, Qt::black);
        QVERIFY(mark.save(dir + "/resources/TrayIconTemplate.png"));
        const QString apps = TestHome::path() + "/.local/share/applications";
        QDir().mkpath(apps);
        QFile desktop(apps + "/claude-desktop.desktop");
        QVERIFY(desktop.open(QIODevice::WriteOnly));
        desktop.write("[Desktop Entry]\nType=Application\nName=Claude\nExec=" + dir.toUtf8() + "/claude-desktop\n");
        desktop.close();

        AgentImageProvider provider;
        QSize size;
        const QImage white = provider.requestImage("claude", &size, QSize());
        QCOMPARE(size, QSize(32, 32));
        QCOMPARE(white.pixelColor(16, 16), QColor(Qt::white));
        QCOMPARE(white.pixelColor(2, 2).alpha(), 0);
        const QImage red = provider.requestImage("claude/#ff0000", &size, QSize(64, 64));
        QCOMPARE(size, QSize(64, 64));
        QCOMPARE(red.pixelColor(32, 32), QColor(Qt::red));
        // Views pass the tint as bare hex digits ("#" would end the address).
        QCOMPARE(provider.requestImage("claude/00ff00", &size, QSize()).pixelColor(16, 16), QColor(Qt::green));

        // Nothing to show: one clear pixel, whatever size was asked, so the view falls back.
        for (const char* id : {"other", "codex/icon", "nonsense"}) {
            const QImage none = provider.requestImage(id, &size, QSize(16, 16));
            QCOMPARE(size, QSize(1, 1));
            QCOMPARE(none.pixelColor(0, 0).alpha(), 0);
        }
    }
};

HALVANE_TEST_GUI_MAIN(TestAgentImages)
#include "tst_agentimages.moc"
