#pragma once

// What the settings windows' render tests share: the window drawn off-screen, where their
// pictures go and how much of an area is drawn.

#include "Custom/CustomWidgetStore.h"
#include "Notch/NotchModel.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsPanes.h"
#include "Support/Defaults.h"
#include "Usage/UsageStore.h"
#include "Views/OffscreenRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdlib>
#include <memory>

// The settings window, 942 × 704, on the page the settings name, with the widgets found on disk
// and `search` typed in its sidebar.
inline Result<QImage> renderSettingsWindow(const QString& search = {})
{
    CustomWidgetStore custom{Defaults::shared()};
    custom.scan();
    NotchModel model{Defaults::shared()};
    UsageStore usage{Defaults::shared()};
    SettingsHost host;
    const std::unique_ptr<SettingsPanes> panes(SettingsPanes::withoutApp(Defaults::shared(), &model, &custom, &usage, nullptr));
    OffscreenRenderer::Options options;
    options.singletons = {&custom, &model, &usage, &host, panes.get()};
    options.properties = {{QStringLiteral("initialSearch"), search}};
    return OffscreenRenderer::render(OffscreenRenderer::view(QStringLiteral("Settings/SettingsView")), {942, 704}, options);
}

// Kept beside the test binary so a failing run leaves the pictures to look at.
inline QString settingsRenderDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/settings-renders");
    QDir().mkpath(dir);
    return dir;
}

// Pixels of `area` that stand out from its background pixel: text, controls, cards.
inline int inkPixels(const QImage& image, const QRect& area)
{
    const QColor background = image.pixelColor(area.bottomRight());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += std::abs(qGray(image.pixel(x, y)) - background.lightness()) > 60;
    return n;
}
