#include "CLI/BraskCommands.h"
#include "CLI/Ui/TestFileOps.h"
#include "CLI/Ui/OnboardingRender.h"
#include "CLI/Ui/AgentRenders.h"
#include "CLI/Ui/CommandCheck.h"
#include "CLI/Ui/RenderTab.h"
#include "CLI/Ui/WidgetPreview.h"
#include "CLI/Ui/RenderSettings.h"
#include "CLI/Ui/RenderShot.h"
#include "CLI/Ui/SampleRenders.h"

#include <QGuiApplication>
#include <QHash>

namespace BraskCLI {

// Handlers of the rows marked Needs::Rendering in BraskCommands.cpp, keyed by command word.
// Like everything under CLI/Ui, this file is compiled into the UI module only, so these
// handlers may use Qt Gui and Qt Quick.
Handler renderingHandler(const QString& word)
{
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("preview"), &preview},
        {QStringLiteral("_test-fileops"), &testFileOps},
        {QStringLiteral("_render-onboarding"), &renderOnboarding},
        {QStringLiteral("_test-command"), &testCommand},
        {QStringLiteral("_render-approval"), &renderApproval},
        {QStringLiteral("_render-logos"), &renderLogos},
        {QStringLiteral("_render-tab"), &renderTab},
        {QStringLiteral("_render-settings"), &renderSettings},
        {QStringLiteral("_render-shot"), &renderShot},
        {QStringLiteral("_render-later"), &renderLater},
        {QStringLiteral("_render-alert"), &renderAlert},
    };
    return handlers.value(word, nullptr);
}

int mainUi(const QStringList& words)
{
    const QString word = words.value(0);
    const Handler run = renderingHandler(word);
    if (!run)
        return notAvailable(word);
    // Rendering never needs (or touches) the user's display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "brask";
    static char* argv[] = {arg0, nullptr};
    QGuiApplication app(argc, argv);
    tellSettingsFailures();
    return run(Args(words.mid(1)));
}

} // namespace BraskCLI
