// Where a window opens on screens and desktops of every size: centred with its frame inside the
// screen's available area, shrunk to fit down to its minimum, its title bar in reach when even
// that doesn't fit.

#include "App/WindowPlacement.h"
#include "TestHome.h"

#include <QtTest>

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void fit_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        const QMargins frame(1, 24, 1, 1);
        QTest::newRow("the editor on a large screen")
            << QSize(1180, 760) << QSize(980, 640) << frame << QRect(0, 0, 1920, 1080) << QRect(370, 171, 1180, 760);
        QTest::newRow("the settings under a bottom panel")
            << QSize(942, 704) << QSize(860, 600) << frame << QRect(0, 0, 1920, 1040) << QRect(489, 179, 942, 704);
        QTest::newRow("a second screen beside and below a top panel")
            << QSize(942, 704) << QSize(860, 600) << frame << QRect(1920, 28, 1920, 1052) << QRect(2409, 213, 942, 704);
        QTest::newRow("shrunk to the area's height")
            << QSize(1180, 760) << QSize(980, 640) << frame << QRect(0, 0, 1366, 768) << QRect(93, 24, 1180, 743);
        QTest::newRow("shrunk both ways") << QSize(1180, 760) << QSize(980, 640) << frame << QRect(0, 32, 1024, 700)
                                          << QRect(1, 56, 1022, 675);
        QTest::newRow("smaller than its minimum: the frame's top left in the area")
            << QSize(1180, 760) << QSize(980, 640) << frame << QRect(0, 0, 800, 600) << QRect(1, 24, 980, 640);
    }

    void fit()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        QFETCH(QMargins, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        QCOMPARE(WindowPlacement::fit(size, minimum, frame, available), placed);
    }
};

HALVANE_TEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
