/*
 * Lets the user pick the colour of one screen pixel and hands it to a callback. pick() asks the
 * desktop portal first; where that can't serve, pickWithoutPortal() takes over, with grim and
 * slurp on Wayland or PickerOverlay on X11. Both of these read the colour from a copy of the
 * screen made before the user points, so a position in desktop coordinates has to be scaled to the
 * copy's own pixels. A cancelled or failed pick answers with no colour, and a Wayland session that
 * lacks the means also gets the reason.
 */
#include "Platform/Screen/ColorSampler.h"

#include "Platform/Portal/PortalRequest.h"
#include "Platform/Screen/RegionCapture.h"
#include "Platform/Wayland/WaylandSession.h"
#include "Support/Log.h"

#include <QDBusArgument>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRasterWindow>
#include <QScreen>

namespace ColorSampler {

namespace {

// The screen as it was when the pick began, shown full screen, with a magnified view of the
// pixels around the pointer. The grab, not the live screen, is what the user picks from.
class PickerOverlay final : public QRasterWindow {
public:
    PickerOverlay(QScreen* screen, std::function<void(std::optional<QColor>)> done)
        : m_done(std::move(done))
    {
        setScreen(screen);
        m_grab = screen->grabWindow(0).toImage();
        // Grab pixels per window unit: a grab 3840 wide of a screen 1920 wide gives 2.0. A failed
        // grab keeps 1.0, and the click then finds no valid pixel.
        m_ratio = m_grab.isNull() ? 1.0 : double(m_grab.width()) / screen->geometry().width();
        setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
        setGeometry(screen->geometry());
        setCursor(Qt::CrossCursor);
    }

    void start()
    {
        showFullScreen();
        requestActivate();
        // The window bypasses the window manager, which therefore won't give it the focus; the
        // grabs bring Escape and the click here. They come after showing because X11 refuses a
        // grab for a window that isn't viewable.
        setKeyboardGrabEnabled(true);
        setMouseGrabEnabled(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(QRect(QPoint(), size()), m_grab);
        // No lens until the first mouse move replaces the initial (-1, -1).
        if (m_pointer.x() < 0)
            return;
        // 11 grab pixels, each drawn 10 units wide, make a lens of 110 by 110. The odd span leaves
        // a middle pixel: the source starts 11 / 2 = 5 pixels left of and above the pointed one,
        // so that one lands at offset 50, where the black frame is drawn.
        constexpr int span = 11, zoom = 10;
        const QPoint source = pixelAt(m_pointer);
        const QRect lens(m_pointer + QPoint(20, 20), QSize(span * zoom, span * zoom));
        // Smoothing would blend neighbouring pixels; without it each shows as a flat square of its
        // own colour.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(lens, m_grab, QRect(source - QPoint(span / 2, span / 2), QSize(span, span)));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawRect(lens);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(QRect(lens.topLeft() + QPoint(span / 2 * zoom, span / 2 * zoom), QSize(zoom, zoom)));
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        m_pointer = event->position().toPoint();
        update();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            const QPoint pixel = pixelAt(event->position().toPoint());
            finish(m_grab.valid(pixel) ? std::optional<QColor>(m_grab.pixelColor(pixel)) : std::nullopt);
        } else {
            finish(std::nullopt);
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            finish(std::nullopt);
    }

private:
    // From window units to grab pixels, rounded down: at a ratio of 1.5, x = 101 becomes 151.
    QPoint pixelAt(const QPoint& point) const { return QPoint(int(point.x() * m_ratio), int(point.y() * m_ratio)); }

    // Ends the pick with a colour or none. The grabs are released before the callback runs, so
    // input is free again by then. The callback is emptied as it is called, since deleteLater()
    // leaves the window alive until the event loop runs and a second event must not answer twice.
    void finish(std::optional<QColor> color)
    {
        setKeyboardGrabEnabled(false);
        setMouseGrabEnabled(false);
        hide();
        if (m_done)
            std::exchange(m_done, nullptr)(color);
        deleteLater();
    }

    QImage m_grab;
    double m_ratio = 1.0;
    QPoint m_pointer{-1, -1};
    std::function<void(std::optional<QColor>)> m_done;
};

// The portal sends the colour as a D-Bus structure of three doubles, read in the order red, green,
// blue. A missing entry is an invalid variant and gives no colour.
std::optional<QColor> portalColor(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    double r = 0, g = 0, b = 0;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginStructure();
    argument >> r >> g >> b;
    argument.endStructure();
    return QColor::fromRgbF(float(r), float(g), float(b));
}

// Without the portal's picker: on a Wayland compositor the pixel the user points at in slurp (an
// overlay over an X grab would show no Wayland window), on X11 our overlay. The screen is copied
// before the point is chosen, as the overlay's grab is: a compositor that draws the pointer into
// the screen (a virtual machine's, or one without a hardware cursor) would otherwise give the
// pointer's own colour, resting where the user just clicked.
void pickWithoutPortal(QObject* context, Done done)
{
    if (!WaylandSession::isWaylandSession()) {
        pickWithOverlay(context, [done](std::optional<QColor> color) { done(color, std::nullopt); });
        return;
    }
    if (RegionCapture::sessionFallback() != RegionCapture::Fallback::Grim) {
        const auto why = RegionCapture::unavailable(true, WaylandSession::offers("zwlr_screencopy_manager_v1"));
        Log::line(why.reason);
        done(std::nullopt, why);
        return;
    }
    // grim, given no output, copies all of them into one image; the united screen geometry is the
    // same area in desktop coordinates, which grabbedPixel() needs to match the two.
    QRect layout;
    for (const QScreen* screen : QGuiApplication::screens())
        layout = layout.united(screen->geometry());
    RegionCapture::runForOutput(
        QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")}, context,
        [context, layout, done](std::optional<QByteArray> ppm) {
            const QImage grab = ppm ? QImage::fromData(*ppm, "PPM") : QImage();
            if (grab.isNull()) {
                Log::line(QStringLiteral("grim couldn't copy the screen to pick a colour from"));
                done(std::nullopt, std::nullopt);
                return;
            }
            // slurp ends with an error when the user pressed Escape.
            RegionCapture::runForOutput(QStringLiteral("slurp"), {QStringLiteral("-p")}, context,
                                        [grab, layout, done](std::optional<QByteArray> answer) {
                                            done(answer ? grabbedPixel(grab, layout, QString::fromUtf8(*answer))
                                                        : std::nullopt,
                                                 std::nullopt);
                                        });
        });
}

} // namespace

// Maps slurp's point to a pixel of the grab. With a layout starting at x = -1920 and 3840 wide,
// and a grab 7680 wide, the scale is 2, so the point 100,50 (layout top at 0) reads pixel (4040,
// 100).
std::optional<QColor> grabbedPixel(const QImage& grab, const QRect& layout, const QString& slurpAnswer)
{
    const auto region = RegionCapture::slurpRegion(slurpAnswer);
    // Only a single point counts, not a dragged area. The empty layout is refused before its width
    // becomes a divisor.
    if (!region || !region->endsWith(QLatin1String(" 1x1")) || layout.isEmpty())
        return std::nullopt;
    const QStringList at = region->section(QLatin1Char(' '), 0, 0).split(QLatin1Char(','));
    const double scale = double(grab.width()) / layout.width();
    const QPoint pixel(int((at[0].toInt() - layout.x()) * scale), int((at[1].toInt() - layout.y()) * scale));
    if (!grab.valid(pixel))
        return std::nullopt;
    return grab.pixelColor(pixel);
}

void pickWithOverlay(QObject* context, std::function<void(std::optional<QColor>)> done)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Off X11 the answer is given at once, before this function returns.
    if (!screen || QGuiApplication::platformName() != QLatin1String("xcb")) {
        done(std::nullopt);
        return;
    }
    // The overlay isn't a child of the context and may outlive it; the guarded pointer then drops
    // the answer. The overlay deletes itself when the pick ends.
    QPointer<QObject> alive(context);
    auto* overlay = new PickerOverlay(screen, [alive, done](std::optional<QColor> color) {
        if (alive)
            done(color);
    });
    overlay->start();
}

void pick(QObject* context, Done done)
{
    if (PortalRequest::present()) {
        PortalRequest::call(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("PickColor"), {},
                            context, [context, done](uint code, const QVariantMap& results) {
                                // PortalRequest answers this way when the call is refused or times
                                // out. Any other non-zero code, such as 1 for a user who
                                // cancelled, ends the pick without opening a second picker.
                                if (code == 2 && results.isEmpty()) {
                                    // A portal without the picker: ours takes over.
                                    pickWithoutPortal(context, done);
                                    return;
                                }
                                done(code == 0 ? portalColor(results.value(QStringLiteral("color"))) : std::nullopt,
                                     std::nullopt);
                            });
        return;
    }
    pickWithoutPortal(context, done);
}

} // namespace ColorSampler
