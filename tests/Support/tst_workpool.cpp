// The app's background work and Qt's painting don't share threads: with every thread of the
// work pool held up, a large paint on this thread still finishes before any of that work does.
#include "Support/WorkPool.h"
#include "TestHome.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <atomic>

class TestWorkPool : public QObject {
    Q_OBJECT

private slots:
    void busyWorkDoesntHoldUpPainting()
    {
        QThreadPool* pool = WorkPool::shared();
        QVERIFY(pool != QThreadPool::globalInstance());
        QSemaphore release;
        std::atomic<int> running = 0, finished = 0;
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            pool->start([&] {
                ++running;
                release.tryAcquire(1, 30000);
                ++finished;
            });
        QTRY_COMPARE(running.load(), threads);

        // A large paint through a rounded clip, whose spans the raster engine splits over Qt's own
        // pool and waits for.
        QImage picture(2000, 1200, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        QImage canvas(2000, 1200, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter p(&canvas);
            QPainterPath rounded;
            rounded.addRoundedRect(QRectF(0, 0, 2000, 1200), 40, 40);
            p.setClipPath(rounded);
            p.setOpacity(0.5);
            p.drawImage(0, 0, picture);
        }
        const int finishedBeforeThePaint = finished.load();
        release.release(threads);
        pool->waitForDone();
        QCOMPARE(finishedBeforeThePaint, 0);
        QVERIFY(qAbs(qRed(canvas.pixel(1000, 600)) - 128) <= 2); // half the red, whatever the rounding
    }
};

HALVANE_TEST_GUI_MAIN(TestWorkPool)
#include "tst_workpool.moc"
