/*
 * Renders the notch's root view three times over the same model and alert centre: with no alert,
 * with one posted, and after its dismissal. Each time the model is asked whether a banner shows,
 * which it learns from the view, so the check must follow a render. Pixel counts in a strip below
 * the notch tell whether the banner was drawn.
 */
#include "QmlWarnings.h"
#include "Notch/AlertCenter.h"
#include "Notch/LiveActivitySource.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "TestHome.h"
#include "Views/OffscreenRenderer.h"

namespace {

// Counts pixels that are nearly opaque and fairly bright, so light text counts and a dark surface
// doesn't. QRect's bottom and right lie inside the area, hence <=.
int lit(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qAlpha(image.pixel(x, y)) > 200 && qGray(image.pixel(x, y)) > 90 ? 1 : 0;
    return n;
}

// Counts nearly opaque pixels of whatever brightness, so the dark surface counts too.
int drawn(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qAlpha(image.pixel(x, y)) > 200 ? 1 : 0;
    return n;
}

} // namespace

class TestAlertBanner : public QObject {
    Q_OBJECT

private slots:
    void init() { QmlWarnings::failTest(); }

    // A queued alert under the closed notch: the surface grows into the banner with the alert's
    // texts and buttons, and the model learns that a banner shows.
    void bannerUnderTheClosedNotch()
    {
        NotchModel model{Defaults::shared()};
        LiveActivitySource live;
        NotchGeometry geometry;
        struct Silent : AlertHost {
            void playSound(const QString&) override { }
        } silent;
        AlertCenter alerts(silent);
        const QSize size = model.windowSize().toSize();
        OffscreenRenderer::Options options;
        options.singletons = {&model, &live, &geometry,
                              &alerts};

        const auto quiet = OffscreenRenderer::render(OffscreenRenderer::view("NotchRootView"), size, options);
        QVERIFY(quiet);
        QVERIFY(!model.bannerShowing());

        alerts.post(Alert{"event-1", "calendar", QColor("#0A84FF"), "Design review", "Starts in 2 min", {{"dismiss", "Dismiss", false, {}}}, {}});
        const auto image = OffscreenRenderer::render(OffscreenRenderer::view("NotchRootView"), size, options);
        QVERIFY(image);
        QVERIFY(model.bannerShowing());
        const int top = int(model.notchSize().height());
        const int centre = size.width() / 2;
        // Starts 6 pixels below the closed notch, so the notch itself isn't counted. Of its 460 x
        // 44 = 20240 pixels, more than 10120 must be covered.
        const QRect bannerRow(centre - 230, top + 6, 460, 44);
        QCOMPARE(drawn(*quiet, bannerRow), 0);
        QVERIFY(drawn(*image, bannerRow) > bannerRow.width() * bannerRow.height() / 2);
        QVERIFY(lit(*image, bannerRow) > 100); // the title, subtitle and button

        alerts.dismiss("event-1");
        OffscreenRenderer::render(OffscreenRenderer::view("NotchRootView"), size, options);
        QVERIFY(!model.bannerShowing());
    }
};

HALVANE_TEST_GUI_MAIN(TestAlertBanner)
#include "tst_alertbanner.moc"
