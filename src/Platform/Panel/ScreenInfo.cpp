/*
 * Reports the attached screens as Qt knows them at the moment of asking: nothing is cached, so a
 * listener answers screensChanged by calling screens() again.
 */
#include "Platform/Panel/ScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>

QtScreenInfo::QtScreenInfo(QObject* parent)
    : ScreenInfo(parent)
{
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this] {
        // The new screen needs its own geometry connections, made before listeners hear of it.
        watch();
        emit screensChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenInfo::screensChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenInfo::screensChanged);
    watch();
}

void QtScreenInfo::watch()
{
    for (QScreen* screen : QGuiApplication::screens()) {
        // watch() goes over all screens each time one is added; UniqueConnection keeps those
        // already connected from signalling twice per change.
        connect(screen, &QScreen::geometryChanged, this, &ScreenInfo::screensChanged, Qt::UniqueConnection);
        connect(screen, &QScreen::availableGeometryChanged, this, &ScreenInfo::screensChanged, Qt::UniqueConnection);
    }
}

QList<ScreenFacts> QtScreenInfo::screens() const
{
    QList<ScreenFacts> out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens())
        out << ScreenFacts{screen->name(), screen->geometry(), screen->availableGeometry(),
                           isBuiltInOutput(screen->name()), screen == primary};
    return out;
}

bool QtScreenInfo::isBuiltInOutput(const QString& name)
{
    // Only the start of the name counts: "eDP-1" matches, while "DP-1" and "HDMI-1" match no
    // prefix.
    for (const char* prefix : {"eDP", "LVDS", "DSI"})
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}
