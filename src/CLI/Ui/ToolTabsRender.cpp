#include "CLI/Ui/ToolTabsRender.h"

#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewStores.h"
#include "Widgets/FocusStore.h"
#include "Widgets/NoiseOutput.h"
#include "Widgets/QuickToolsStore.h"
#include "Widgets/ToolEngines/DesktopQuickTools.h"

#include <QEventLoop>
#include <QTimer>

namespace BraskCLI {

namespace {

// The tab's frame inside the open notch: 680 × 300 less the panel's horizontal padding.
constexpr int kWidth = 680 - 24;
constexpr int kHeight = 300;

// A store that never starts a session's script or the noise: the render only draws.
class QuietFocusSystem final : public FocusSystem {
public:
    QStringList scripts() const override { return {}; }
    void runScript(const QString&) override { }
    void chime() override { }
};

int write(const QString& view, const QList<OffscreenRenderer::Singleton>& singletons, const QString& file)
{
    OffscreenRenderer::Options options;
    options.singletons = singletons;
    options.background = Qt::black;
    const auto image = OffscreenRenderer::render(OffscreenRenderer::view(view), QSize(kWidth, kHeight), options);
    if (!image) {
        BraskCLI::fail(image.error().message);
        return 1;
    }
    if (const auto written = OffscreenRenderer::writePng(*image, file); !written) {
        BraskCLI::fail(written.error().message);
        return 1;
    }
    print(QStringLiteral("Wrote ") + file);
    return 0;
}

} // namespace

// The tabs of `_render-tab`, drawn with stores of this process.
int renderToolTab(const Args& args)
{
    const QString tab = args.positional.value(0);
    const QString file = args.positional.value(1);
    if (tab.isEmpty() || file.isEmpty()) {
        BraskCLI::fail(QStringLiteral("Usage: brask _render-tab TAB FILE.png"));
        return 2;
    }
    NotchModel model;
    if (tab == QLatin1String("focus")) {
        QuietFocusSystem system;
        SilentNoiseOutput output;
        FocusStore focus(Defaults::shared(), system, output);
        return write(QStringLiteral("Focus/FocusView"), ViewStores{.model = &model, .focus = &focus}.singletons(), file);
    }
    if (tab == QLatin1String("tools")) {
        DesktopQuickTools desktop;
        QuickToolsStore tools(Defaults::shared(), desktop, nullptr);
        tools.setQuery(args.option(QStringLiteral("q")).value_or(QString()));
        tools.evaluate();
        // A currency line waits for its rate as the tab would.
        QEventLoop wait;
        QTimer::singleShot(2500, &wait, &QEventLoop::quit);
        if (tools.answer() == QStringLiteral("…"))
            wait.exec();
        return write(QStringLiteral("Tools/QuickToolsView"), ViewStores{.model = &model, .tools = &tools}.singletons(),
                     file);
    }
    BraskCLI::fail(QStringLiteral("Unknown tab ") + tab);
    return 2;
}

} // namespace BraskCLI
