/*
 * Draws two sample pictures off-screen and saves them as PNGs. Each command builds its own stores
 * on the stack, hands their addresses to the renderer as singletons and ends in writeSample, which
 * renders the view, lays it on a filled canvas and writes the file. The stores must therefore live
 * until writeSample returns. Exit codes are 2 for a missing path, 1 for a failed render or write,
 * and 0 otherwise.
 */
#include "CLI/Ui/SampleRenders.h"

#include "Command/CommandCatalog.h"
#include "Notch/AlertCenter.h"
#include "Notch/LiveActivitySource.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "Views/OffscreenRenderer.h"
#include "Widgets/LaterStore.h"

#include <QLinearGradient>
#include <QPainter>

namespace BraskCLI {

namespace {

// Pixels per point for the render and the canvas alike; the two must agree, because the pixels are
// copied without resizing.
constexpr qreal kScale = 2;

// The view drawn at `viewSize`, laid at `offset` on a canvas of `canvasSize` filled with `fill`;
// "Wrote PATH" on success, the reason on failure.
int writeSample(const QString& view, const OffscreenRenderer::Options& viewOptions, QSize viewSize, QSize canvasSize,
                QPoint offset, const QBrush& fill, const QString& path)
{
    OffscreenRenderer::Options options = viewOptions;
    options.scale = kScale;
    const auto image = OffscreenRenderer::render(OffscreenRenderer::view(view), viewSize, options);
    if (!image) {
        BraskCLI::fail(image.error().message);
        return 1;
    }
    // A new QImage has undefined pixels, so the fill has to cover all of it. For the Later tab,
    // 672 × 242 points become 1344 × 484 pixels.
    QImage canvas(canvasSize * kScale, QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends the painter before the canvas is read for writing.
        QPainter painter(&canvas);
        // The fill is given in points, so a gradient spanning the view's size also spans the
        // scaled canvas.
        painter.scale(kScale, kScale);
        painter.fillRect(QRect(QPoint(), canvasSize), fill);
        painter.resetTransform();
        QImage pixels = *image; // laid pixel for pixel, whatever ratio the render carries
        // With a ratio of 2 the painter would draw the image at half size; at 1, an offset of 14
        // points lands at pixel 28.
        pixels.setDevicePixelRatio(1);
        painter.drawImage(offset * kScale, pixels);
    }
    if (const auto written = OffscreenRenderer::writePng(canvas, path); !written) {
        BraskCLI::fail(written.error().message);
        return 1;
    }
    print(QStringLiteral("Wrote ") + path);
    return 0;
}

// Banners make no sound in a render.
class SilentAlerts final : public AlertHost {
public:
    void playSound(const QString&) override { }
    void openUrl(const QUrl&) override { }
};

} // namespace

int renderLater(const Args& args)
{
    if (args.positional.isEmpty()) {
        BraskCLI::fail(QStringLiteral("Usage: brask _render-later FILE.png"));
        return 2;
    }
    LaterStore later{Defaults::shared()};
    later.load(); // no timers: the list as it is on disk
    NotchModel model{Defaults::shared()};
    OffscreenRenderer::Options options;
    options.singletons = {&later, &model};
    options.background = Qt::black;
    // A margin of 14 on each side: 644 + 28 = 672 and 214 + 28 = 242.
    return writeSample(QStringLiteral("Later/LaterView"), options, QSize(644, 214), QSize(672, 242), QPoint(14, 14),
                       Qt::black, args.positional.first());
}

int renderAlert(const Args& args)
{
    if (args.positional.isEmpty()) {
        BraskCLI::fail(QStringLiteral("Usage: brask _render-alert FILE.png"));
        return 2;
    }
    NotchModel model{Defaults::shared()};
    model.setNotchSize(QSizeF(185, 32));
    LiveActivitySource live;
    NotchGeometry geometry;
    SilentAlerts host;
    AlertCenter alerts(host);
    const QColor blue = CommandCatalog::tint(QStringLiteral("blue"));
    const QColor orange = CommandCatalog::tint(QStringLiteral("orange"));
    alerts.post(Alert{QStringLiteral("a"), QStringLiteral("video.fill"), blue, QStringLiteral("Design review"), QStringLiteral("Starts in 1 min \u00b7 3:00 PM\u20133:30 PM"), {{QStringLiteral("dismiss"), QStringLiteral("Dismiss"), false, {}}, {QStringLiteral("join"), QStringLiteral("Join"), true, {}}}, {}});
    alerts.post(Alert{QStringLiteral("b"), QStringLiteral("checklist"), orange, QStringLiteral("Call the bank"), QStringLiteral("Reminder"), {}, {}});
    alerts.post(Alert{QStringLiteral("c"), QStringLiteral("checklist"), orange, QStringLiteral("Water plants"), QStringLiteral("Reminder"), {}, {}});

    const QSize size(qRound(model.windowSize().width()), 140);
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
    gradient.setColorAt(0, QColor(0xaf, 0x52, 0xde)); // purple
    gradient.setColorAt(1, QColor(0xff, 0x95, 0x00)); // orange
    OffscreenRenderer::Options options;
    options.singletons = {&model, &live, &geometry, &alerts};
    // View and canvas share one size, so there is no margin; the gradient shows wherever the
    // rendered pixels are transparent.
    return writeSample(QStringLiteral("NotchRootView"), options, size, size, QPoint(), gradient, args.positional.first());
}

} // namespace BraskCLI
