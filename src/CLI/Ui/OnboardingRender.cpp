/*
 * Renders the welcome window one step at a time and writes each picture into the given folder.
 * Each pass builds its own models, connects the session to the command store and the permissions,
 * and only then renders. The models share the user's settings through `Defaults::shared()`, so a
 * page can reflect what is stored there.
 */
#include "CLI/Ui/OnboardingRender.h"

#include "Command/CommandStore.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Onboarding/OnboardingSession.h"
#include "Onboarding/PermissionsModel.h"
#include "Support/Defaults.h"
#include "Views/OffscreenRenderer.h"

namespace BraskCLI {

namespace {

// The pictures show the page a display with synthetic keys shows: every row that can apply.
struct RenderPermissions final : PermissionServices {
    bool accessibilityAvailable() const override { return true; }
    void enableScreenshots() override { }
};

} // namespace

int renderOnboarding(const Args& args)
{
    if (args.positional.isEmpty()) {
        BraskCLI::fail(QStringLiteral("Usage: brask _render-onboarding DIR"));
        return 2;
    }
    const QString dir = args.positional.first();
    for (int step = 0; step <= 5; ++step) {
        // Fresh stores for every page, as each opening of the window has.
        NotchModel model{Defaults::shared()};
        CommandStore command{Defaults::shared()};
        NotchGeometry geometry;
        RenderPermissions permissions;
        OnboardingSession session(model, Defaults::shared());
        session.setCommand(&command);
        session.setPermissions(&permissions);
        OffscreenRenderer::Options options;
        // The step is set as a property instead of being reached by clicking through, and
        // animation is off because the picture is taken without waiting for one to finish.
        options.properties = {{QStringLiteral("initialStep"), step},
                              {QStringLiteral("initialPacks"), QStringList{"everyday", "creative"}},
                              {QStringLiteral("animated"), false}};
        // These are addresses of this pass's locals, so the render has to finish before the pass
        // ends.
        options.singletons = {&model, &command, &geometry, &session};
        options.scale = 2;
        const auto image = OffscreenRenderer::render(OffscreenRenderer::view(QStringLiteral("Onboarding/OnboardingView")),
                                                     QSize(900, 590), options);
        if (!image) {
            BraskCLI::fail(image.error().message);
            continue;
        }
        // Step 3 in the folder "out" gives "out/onb3.png".
        const QString path = dir + QStringLiteral("/onb") + QString::number(step) + QStringLiteral(".png");
        if (const auto written = OffscreenRenderer::writePng(*image, path); !written)
            BraskCLI::fail(written.error().message);
    }
    print(QStringLiteral("rendered to ") + dir);
    return 0;
}

} // namespace BraskCLI
