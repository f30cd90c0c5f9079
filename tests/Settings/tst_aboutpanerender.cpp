// The settings window drawn off-screen on its About page, with the page's texts where the pane
// puts them.

#include "QmlWarnings.h"
#include "Custom/CustomWidgetStore.h"
#include "Notch/NotchModel.h"
#include "Onboarding/Feedback.h"
#include "Onboarding/FeedbackState.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsPanes.h"
#include "Support/Defaults.h"
#include "Support/Settings/AppSettings.h"
#include "TestHome.h"
#include "Usage/UsageStore.h"
#include "Views/OffscreenRenderer.h"

#include <QImage>

#include <memory>

namespace {

// Renders the whole settings window to an image, saves it, then counts the pixels in the detail
// column that differ from its background. This catches a page that fails to load, logs a QML
// warning or comes out nearly blank; it doesn't compare the texts themselves.
QString outputDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/settings-renders");
    QDir().mkpath(dir);
    return dir;
}

// Pixels of `area` far from its background: the pane's texts, cards and buttons.
int inkPixels(const QImage& image, const QRect& area)
{
    // The bottom right pixel stands for the background, so the area must end on an empty spot.
    const int background = qGray(image.pixel(area.bottomRight()));
    // Differences are in grey levels from 0 to 255: on a background of 240, a pixel of 179 counts
    // and one of 180 doesn't.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += std::abs(qGray(image.pixel(x, y)) - background) > 60;
    return n;
}

} // namespace

class TestAboutPaneRender : public QObject {
    Q_OBJECT

private slots:
    void init() { QmlWarnings::failTest(); }

    void aboutPage()
    {
        // Set before the view is built, so the window opens on this page.
        Defaults::shared().set(Settings::settingsPage, QStringLiteral("about"));
        CustomWidgetStore custom{Defaults::shared()};
        NotchModel model{Defaults::shared()};
        UsageStore usage{Defaults::shared()};
        SettingsHost host;
        MachineHandOff handOff;
        FeedbackState feedback(handOff, Defaults::shared());
        const std::unique_ptr<SettingsPanes> panes(SettingsPanes::withoutApp(Defaults::shared(), &model, &custom, &usage, nullptr));
        OffscreenRenderer::Options options;
        options.singletons = {&custom, &model, &usage, &host, &feedback, panes.get()};
        const auto image = OffscreenRenderer::render(OffscreenRenderer::view(QStringLiteral("Settings/SettingsView")),
                                                     {942, 704}, options);
        // A failed render returns here with its message, before the image is dereferenced.
        QVERIFY2(image, image ? "" : qPrintable(image.error().message));
        // Saved ahead of the ink check, so a failure there still leaves the picture.
        QVERIFY(image->save(outputDir() + QStringLiteral("/about.png")));
        // The detail column below the page header holds the pane's four blocks.
        const QRect pane(300, 140, 620, 540);
        // The area has 620 × 540 = 334,800 pixels, so the threshold is about 1.2 % of it.
        QVERIFY2(inkPixels(*image, pane) > 4000, qPrintable(QString::number(inkPixels(*image, pane))));
    }
};

HALVANE_TEST_GUI_MAIN(TestAboutPaneRender)
#include "tst_aboutpanerender.moc"
