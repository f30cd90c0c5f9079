// CPU of the welcome window's three looping pages on a private Xvfb: each page shown alone in a
// 900 × 590 window, running its demonstration, measured over the given seconds after a short
// settling time, with the scene graph the app would choose on that display; frames drawn per
// second beside each figure. The closed notch's idle figure for comparison comes from bench_notch.
// HALVANE_SCENE_GRAPH=opengl forces Qt Quick's OpenGL path, as it does for the app.
// Run: build/bench/bench_onboarding [seconds per page, default 30]

#include "App/SceneGraphChoice.h"
#include "Command/CommandStore.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Notch/SymbolImageProvider.h"
#include "Onboarding/OnboardingSession.h"
#include "Support/Defaults.h"
#include "Views/ViewSingletons.h"
#include "PrivateDisplay.h"
#include "PrivateHome.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    // A home of its own, so the pages read no one's settings.
    QTemporaryDir home;
    usePrivateHome(home);
    Xvfb xvfb;
    if (!usePrivateDisplay(xvfb))
        return 1;
    // The scene graph the app would choose on this display: on a software rasteriser the
    // software one, which redraws only what changed, rather than OpenGL drawing every frame whole.
    SceneGraphChoice::applyBeforeApplication();
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;

    NotchModel model{Defaults::shared()};
    CommandStore command{Defaults::shared()};
    NotchGeometry geometry;
    OnboardingSession session(model, Defaults::shared());
    session.setCommand(&command);

    const struct {
        int step;
        const char* name;
    } pages[] = {{0, "Welcome"}, {2, "Try it"}, {3, "Search"}};
    std::printf("welcome window pages: settling 3 s, then %d s each…\n", seconds);
    for (const auto& page : pages) {
        QQuickView view;
        QQmlEngine& engine = *view.engine();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        ViewSingletons::provide(engine, &model);
        ViewSingletons::provide(engine, &command);
        ViewSingletons::provide(engine, &geometry);
        ViewSingletons::provide(engine, &session);
        view.setInitialProperties({{QStringLiteral("initialStep"), page.step}});
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Halvane/Onboarding/OnboardingView.qml")));
        if (view.status() != QQuickView::Ready) {
            std::fprintf(stderr, "couldn't load the welcome view\n");
            return 1;
        }
        view.resize(900, 590);
        view.show();
        wait(3000);
        if (page.step == pages[0].step)
            std::printf("scene graph: %s\n", view.rendererInterface()->graphicsApi() == QSGRendererInterface::Software ? "software" : "OpenGL");
        // Frames drawn say how often the page redraws, whatever each frame costs.
        int frames = 0;
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&frames] { ++frames; });
        const double start = cpuSeconds();
        wait(seconds * 1000);
        const double percent = (cpuSeconds() - start) / seconds * 100.0;
        std::printf("CPU, %-8s page:  %5.2f %% of one core   (goal < 10 %%)   %s   %5.1f frames/s\n", page.name,
                    percent, percent < 10 ? "ok" : "OVER", double(frames) / seconds);
    }
    return 0;
}
