#include "Editor/ScreenshotStore.h"
#include "Notch/AlertCenter.h"
#include "Notch/LiveActivity.h"
#include "Notch/LiveActivitySource.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"
#include "Views/OffscreenRenderer.h"

namespace {

bool drawn(QRgb pixel) { return qAlpha(pixel) > 200; }
// Anything brighter than the black surface, a pulsing mark at its faintest included.
bool light(QRgb pixel) { return drawn(pixel) && std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) > 60; }

// How many pixels of `area` pass `test`.
int count(const QImage& image, const QRect& area, bool (*test)(QRgb))
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

LiveActivity activity(LiveActivity::Style style, const QString& agent = {})
{
    LiveActivity a;
    a.id = QStringLiteral("a");
    a.icon = QStringLiteral("bolt.fill");
    a.tint = QColor(QStringLiteral("#FF9F0A"));
    a.leftText = QStringLiteral("halvane");
    a.rightText = QStringLiteral("42");
    a.rightTint = Qt::white;
    a.style = style;
    a.agent = agent;
    return a;
}

} // namespace

class TestOffscreenRender : public QObject {
    Q_OBJECT

private slots:
    void init() { QmlWarnings::failTest(); }

    // The closed notch with an agent waiting: the black surface at the top centre, wider than
    // the notch by both wings, the agent's mark drawn on the left wing, nothing below it.
    void closedNotchWithWaitingAgent()
    {
        NotchModel model{Defaults::shared()};
        LiveActivitySource live;
        NotchGeometry geometry;
        LiveInputs in;
        in.needingUser << LiveInputs::Agent{QStringLiteral("claude:s1"), QStringLiteral("halvane"),
                                            QStringLiteral("waitingInput"), QStringLiteral("claude")};
        live.setInputs(in);
        QVERIFY(live.live());

        const QSize size = model.windowSize().toSize();
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        OffscreenRenderer::Options options;
        AlertCenter alerts;
        options.singletons = {&model, &live, &geometry, &alerts};
        const auto image = OffscreenRenderer::render(OffscreenRenderer::view("NotchRootView"), size, options);
        QVERIFY2(image, qPrintable(image ? QString() : image.error().message));
        QCOMPARE(image->size(), size);

        const int centre = size.width() / 2;
        const int notchHeight = int(model.notchSize().height());
        const int half = int(model.notchSize().width() / 2 + 8 + model.liveSide());
        // The surface spans notch + both wings, and not beyond.
        QVERIFY(drawn(image->pixel(centre, 2)));
        QVERIFY(drawn(image->pixel(centre - half + 12, notchHeight / 2)));
        QVERIFY(!drawn(image->pixel(centre - half - 12, notchHeight / 2)));
        QVERIFY(!drawn(image->pixel(centre, notchHeight + 6)));
        // The notch itself stays clear: black, no mark.
        QCOMPARE(count(*image, QRect(centre - 60, 4, 120, notchHeight - 8), light), 0);
        // The left wing carries the agent's mark and the project name.
        const QRect leftWing(centre - half, 0, int(model.liveSide()), notchHeight);
        QVERIFY(count(*image, leftWing, light) > 20);
        // The mark is drawn in the agent's own colour, not white.
        const auto claudeOrange = [](QRgb p) { return qRed(p) > 180 && qGreen(p) > 90 && qGreen(p) < 150 && qBlue(p) < 110; };
        QVERIFY(count(*image, leftWing, claudeOrange) > 4);

        // Written and read back as PNG.
        const QString path = qEnvironmentVariable("HALVANE_RENDER_DIR", TestHome::path()) + QStringLiteral("/closed.png");
        QVERIFY(OffscreenRenderer::writePng(*image, path));
        QCOMPARE(QImage(path).size(), size);
    }

    void liveActivityStyles_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<bool>("rightText");
        QTest::newRow("pulse") << int(LiveActivity::Style::pulse) << QString() << true;
        QTest::newRow("spin") << int(LiveActivity::Style::spin) << QString() << true;
        QTest::newRow("spin with agent") << int(LiveActivity::Style::spin) << QStringLiteral("claude") << true;
        QTest::newRow("wave") << int(LiveActivity::Style::wave) << QString() << false;
        QTest::newRow("plain") << int(LiveActivity::Style::plain) << QStringLiteral("codex") << true;
        QTest::newRow("shot") << int(LiveActivity::Style::shot) << QString() << true;
    }

    // Each style draws its mark on the left wing and its text or equalizer on the right wing,
    // and leaves the notch between them clear.
    void liveActivityStyles()
    {
        QFETCH(int, style);
        QFETCH(QString, agent);
        QFETCH(bool, rightText);
        const LiveActivity live = activity(LiveActivity::Style(style), agent);

        const int notchWidth = 180, side = 104;
        const QSize size(notchWidth + 2 * side, 32);
        ScreenshotStore shots{Defaults::shared()}; // the "shot" style's thumbnail comes from it
        OffscreenRenderer::Options options;
        options.singletons = {&shots};
        options.properties = {{"live", QVariant::fromValue(live)}, {"notchWidth", notchWidth}, {"side", side}};
        options.background = Qt::black;
        const auto image = OffscreenRenderer::render(OffscreenRenderer::view("LiveActivityView"), size, options);
        QVERIFY2(image, qPrintable(image ? QString() : image.error().message));

        const QRect mark(12, 4, 20, 24);
        const QRect notch(side, 0, notchWidth, 32);
        const QRect right(side + notchWidth, 0, side, 32);
        QVERIFY2(count(*image, mark, light) > 8, "no mark on the left wing");
        QCOMPARE(count(*image, notch, light), 0);
        QVERIFY2(count(*image, right, light) > 8, "nothing on the right wing");
        // The equalizer is pink; text is drawn in the right tint (white here).
        const auto pink = [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 120; };
        QCOMPARE(count(*image, right, pink) > 0, !rightText);
    }

    void liveTextsUseTheStrip_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("track");
        QTest::addColumn<bool>("whole"); // both texts shown whole
        QTest::newRow("a playing track") << "Harbour Lights"
                                         << "" << true << true;
        QTest::newRow("a push's title") << "Build 1886/1886 done"
                                        << "" << false << true;
        QTest::newRow("a push's text") << ""
                                       << "Build 1886/1886 done" << false << true;
        QTest::newRow("both short") << "CI"
                                    << "done" << false << true;
        QTest::newRow("both long: each keeps half")
            << "Deploying the production cluster"
            << "Waiting for 1886 of 1886 checks" << false << false;
    }

    // The closed notch's texts take the room the strip has: a text longer than its wing runs on
    // over the middle while the other side leaves it free, and the two never overlap.
    void liveTextsUseTheStrip()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, track);
        QFETCH(bool, whole);
        NotchModel model{Defaults::shared()};
        LiveActivitySource live;
        NotchGeometry geometry;
        AlertCenter alerts;
        LiveInputs in;
        if (track)
            in.track = LiveInputs::Track{left, true};
        else
            in.pushTop = LiveInputs::Push{QStringLiteral("p"), QStringLiteral("hammer.fill"), left, right, std::nullopt};
        live.setInputs(in);
        ViewHarness::stores() = {&model, &live, &geometry, &alerts};
        const auto window = ViewHarness::show(QStringLiteral("NotchRootView"), model.windowSize().toSize());
        QVERIFY(window);
        QTRY_VERIFY(ViewHarness::item(window->contentItem(), left.isEmpty() ? "liveRightText" : "liveLeftText"));

        const qreal centre = window->width() / 2.0;
        const qreal stripHalf = model.notchSize().width() / 2 + model.liveSide();
        const auto span = [](QQuickItem* text) {
            const QPointF from = text->mapToScene({0, 0});
            return std::pair{from.x(), from.x() + text->width()};
        };
        QQuickItem* leftText = ViewHarness::item(window->contentItem(), "liveLeftText");
        QQuickItem* rightText = ViewHarness::item(window->contentItem(), "liveRightText");
        QCOMPARE(leftText != nullptr, !left.isEmpty());
        if (leftText) {
            QCOMPARE(leftText->property("text").toString(), left);
            QCOMPARE(leftText->property("truncated").toBool(), !whole);
            QVERIFY(span(leftText).first >= centre - stripHalf);
        }
        if (rightText && !right.isEmpty()) {
            QCOMPARE(rightText->property("truncated").toBool(), !whole);
            QVERIFY(span(rightText).second <= centre + stripHalf);
            if (leftText)
                QVERIFY(span(leftText).second + 8 <= span(rightText).first);
        }
    }

    void ring_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("rightHalf");
        QTest::addColumn<bool>("leftHalf");
        QTest::newRow("zero: the track only") << 0.0 << false << false;
        QTest::newRow("half: from the top clockwise") << 0.5 << true << false;
        QTest::newRow("above one: full") << 1.2 << true << true;
        QTest::newRow("negative: the track only") << -0.3 << false << false;
    }

    // The progress ring starts at the top and runs clockwise; the value is clamped to 0…1.
    void ring()
    {
        QFETCH(double, value);
        QFETCH(bool, rightHalf);
        QFETCH(bool, leftHalf);
        OffscreenRenderer::Options options;
        options.properties = {{"value", value}, {"color", QColor(Qt::red)}, {"lineWidth", 6}};
        options.settleMs = 50;
        const auto image = OffscreenRenderer::render(OffscreenRenderer::view("Components/Ring"), QSize(40, 40), options);
        QVERIFY2(image, qPrintable(image ? QString() : image.error().message));
        const auto red = [](QRgb p) { return qAlpha(p) > 150 && qRed(p) > 150 && qGreen(p) < 80; };
        // Points on the ring's centre line: right (3 o'clock) and left (9 o'clock).
        QCOMPARE(count(*image, QRect(34, 18, 3, 4), red) > 0, rightHalf);
        QCOMPARE(count(*image, QRect(3, 18, 3, 4), red) > 0, leftHalf);
        // The track is always there, faint.
        QVERIFY(qAlpha(image->pixel(4, 20)) > 0);
    }

    void sharedComponentsLoad_data()
    {
        QTest::addColumn<QString>("view");
        for (const char* name : {"Components/HoverRow", "Components/Pressable", "Components/Blur", "Components/Ring",
                                 "SpinnerRing", "Equalizer", "AgentIcon"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // Every shared component builds and draws without a QML warning.
    void sharedComponentsLoad()
    {
        QFETCH(QString, view);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        OffscreenRenderer::Options options;
        options.settleMs = 20;
        const auto image = OffscreenRenderer::render(OffscreenRenderer::view(view), QSize(40, 40), options);
        QVERIFY2(image, qPrintable(image ? QString() : image.error().message));
    }

    void failures()
    {
        const auto missing = OffscreenRenderer::render(OffscreenRenderer::view("NoSuchView"), QSize(10, 10));
        QVERIFY(!missing);
        QVERIFY(missing.error().message.startsWith(QStringLiteral("Rendering failed")));
        const auto written = OffscreenRenderer::writePng(QImage(4, 4, QImage::Format_ARGB32), QStringLiteral("/nonexistent/x.png"));
        QVERIFY(!written);
        QVERIFY(written.error().message.contains(QStringLiteral("/nonexistent/x.png")));
    }
};

HALVANE_TEST_GUI_MAIN(TestOffscreenRender)
#include "tst_offscreenrender.moc"
