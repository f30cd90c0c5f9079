// The screenshot editor window's two felt delays on a 5120 × 2880 shot. The drag-out handle's
// start: the export written to the scratch folder on the main thread, as a drag begins, for the
// Fit canvas at 1× (median of 10; goal under 500 ms, or the drag feels stuck). Then, on a
// private Xvfb, the editor window over that shot with 50 marks: a pen stroke drawn by pointer
// moves sent through XTest, each timed from the move to the window's next repainted frame (p99 of
// 200 moves; goal under 16 ms).
// Run: build/bench/bench_editor_window

#include "App/SceneGraphChoice.h"
#include "Editor/EditorControls.h"
#include "Editor/EditorKeys.h"
#include "Editor/ShotDocument.h"
#include "Notch/NotchModel.h"
#include "Notch/SymbolImageProvider.h"
#include "Support/Defaults.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewSingletons.h"
#include "PrivateDisplay.h"
#include "PrivateHome.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// A busy screenshot: text lines over a gradient, so PNG has real work to do.
QImage busyShot(int w, int h)
{
    QImage shot(w, h, QImage::Format_RGB32);
    QPainter p(&shot);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(30, 30, 40));
    g.setColorAt(1, QColor(60, 90, 140));
    p.fillRect(shot.rect(), g);
    p.setPen(Qt::white);
    QFont font;
    font.setPixelSize(28);
    p.setFont(font);
    for (int y = 40; y < h; y += 40)
        p.drawText(40, y, QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789"));
    return shot;
}

QList<Annotation> fiftyMarks()
{
    QRandomGenerator random(3);
    const QList<Shot::Tool> kinds{Shot::Tool::arrow, Shot::Tool::rect, Shot::Tool::ellipse,
                                  Shot::Tool::pen, Shot::Tool::highlighter, Shot::Tool::step,
                                  Shot::Tool::text, Shot::Tool::blur};
    QList<Annotation> marks;
    while (marks.size() < 50) {
        Annotation a;
        a.kind = kinds[marks.size() % kinds.size()];
        for (int i = 0; i < (a.kind == Shot::Tool::pen ? 12 : 2); ++i)
            a.points << QPointF(random.generateDouble(), random.generateDouble());
        a.text = QStringLiteral("Note");
        a.number = int(marks.size()) + 1;
        marks << a;
    }
    return marks;
}

double ms(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// Runs the event loop until `window` has drawn a frame, at most `limitMs`; false on time-out.
bool untilFrame(QQuickWindow* window, int limitMs = 2000)
{
    QEventLoop loop;
    bool drawn = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        drawn = true;
        loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return drawn;
}

void dragStart(ShotDocument& doc, EditorControls& controls)
{
    doc.setPreset(QStringLiteral("auto"));
    doc.setExportScale(1);
    QList<double> times;
    QString file;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer clock;
        clock.start();
        // The file is written on the work pool; the drag starts when it is told.
        QEventLoop loop;
        file.clear();
        const auto told = QObject::connect(&controls, &EditorControls::dragFileReady, &loop, [&](const QString& url) {
            file = url;
            loop.quit();
        });
        if (controls.prepareDrag())
            loop.exec();
        QObject::disconnect(told);
        times << ms(clock);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const QSizeF canvas = doc.canvasSize();
    std::printf("drag start to file written, Fit %.0fx%.0f at 1x: median %.0f ms   (goal < 500 ms)   %s%s\n",
                canvas.width(), canvas.height(), median, median < 500 ? "ok" : "OVER",
                file.isEmpty() ? "   (export FAILED)" : "");
}

bool penStroke(ShotDocument& doc, QQuickWindow* window)
{
    QQuickItem* canvas = nullptr;
    const auto find = [&](auto&& self, QQuickItem* item) -> void {
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName() == u"canvas")
                canvas = child;
            else
                self(self, child);
        }
    };
    find(find, window->contentItem());
    if (!canvas || canvas->width() < 100) {
        std::fprintf(stderr, "the editor shows no canvas\n");
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "couldn't open the X display\n");
        return false;
    }
    const auto at = [&](double x, double y) {
        return canvas->mapToGlobal(QPointF(canvas->width() * x, canvas->height() * y)).toPoint();
    };
    const auto moveTo = [&](QPoint p) {
        XTestFakeMotionEvent(display, -1, p.x(), p.y(), CurrentTime);
        XFlush(display);
    };
    doc.setTool(Shot::Tool::pen);
    moveTo(at(0.1, 0.5));
    untilFrame(window, 200);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    untilFrame(window, 200);

    QList<double> times;
    int missed = 0;
    for (int i = 0; i < 200; ++i) {
        const double t = double(i + 1) / 200;
        const QPoint p = at(0.1 + 0.8 * t, 0.5 + 0.3 * std::sin(t * 12));
        QElapsedTimer clock;
        clock.start();
        moveTo(p);
        if (untilFrame(window))
            times << ms(clock);
        else
            ++missed;
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    untilFrame(window, 500);
    XCloseDisplay(display);
    if (times.isEmpty()) {
        std::fprintf(stderr, "no frame followed the pointer\n");
        return false;
    }
    std::sort(times.begin(), times.end());
    const double p99 = times[times.size() * 99 / 100];
    std::printf("pen stroke, pointer move to repainted frame, 50 marks: median %.2f ms, p99 %.2f ms   "
                "(goal p99 < 16 ms)   %s   (%lld frames, %d moves without a frame, %d marks after)\n",
                times[times.size() / 2], p99, p99 < 16 ? "ok" : "OVER", qlonglong(times.size()), missed,
                int(doc.annotations().size()));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    usePrivateHome(home);
    Xvfb xvfb;
    if (!usePrivateDisplay(xvfb))
        return 1;
    // The scene graph the app would choose on this display: on a software rasteriser the
    // software one, which redraws only what changed, rather than OpenGL drawing every frame whole.
    SceneGraphChoice::applyBeforeApplication();
    QGuiApplication app(argc, argv);

    ShotDocument::Options options;
    options.recordAndSave = false;
    ShotDocument doc(Defaults::shared(), options);
    EditorControls controls(doc);
    EditorKeys keys(doc);
    NotchModel model{Defaults::shared()};
    doc.load(busyShot(5120, 2880));
    std::printf("shot 5120x2880\n");
    dragStart(doc, controls);

    doc.setAnnotations(fiftyMarks());
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    ViewSingletons::provide(engine, &doc);
    ViewSingletons::provide(engine, &controls);
    ViewSingletons::provide(engine, &keys);
    ViewSingletons::provide(engine, &model);
    QQmlComponent component(&engine, OffscreenRenderer::view(QStringLiteral("EditorWindow")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    window->setObjectName(QStringLiteral("editor"));
    window->setPosition(0, 0);
    window->show();
    // The first frames build the filtered copies and the still preview.
    for (int i = 0; i < 3; ++i)
        untilFrame(window.get(), 3000);
    std::printf("scene graph: %s\n",
                window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software ? "software" : "OpenGL");
    return penStroke(doc, window.get()) ? 0 : 1;
}
