#pragma once

// What the settings windows' render tests share: where their pictures go and how much of an area
// is drawn.

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdlib>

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
