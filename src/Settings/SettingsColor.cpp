/*
 * Computes the settings window's colours on each read, from the application palette and a cached
 * dark flag. The constructor sets that flag and installs an event filter on the application. When
 * the application palette changes, the filter refreshes the flag and emits one signal, on which
 * all the colour bindings read their getters again.
 */
#include "Settings/SettingsColor.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {

// A translucent white or black film. Callers pass the dark flag as `white`, so the film lightens a
// dark window and darkens a light one.
QColor shade(bool white, double alpha)
{
    QColor color = white ? QColor(Qt::white) : QColor(Qt::black);
    color.setAlphaF(float(alpha));
    return color;
}

QPalette appPalette() { return QGuiApplication::palette(); }

} // namespace

SettingsColor::SettingsColor(QObject* parent)
    : QObject(parent)
{
    m_dark = isDark(appPalette());
    // The guard lets the object be built without an application; the colours then get no change
    // events.
    if (qApp)
        qApp->installEventFilter(this);
}

// Lightness runs from 0 to 255, so 127 is dark and 128 is light.
bool SettingsColor::isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

QColor SettingsColor::card() const { return shade(m_dark, m_dark ? 0.045 : 0.028); }
QColor SettingsColor::border() const { return shade(m_dark, 0.08); }
QColor SettingsColor::keycap() const { return shade(m_dark, m_dark ? 0.07 : 0.05); }
QColor SettingsColor::keycapBorder() const { return shade(m_dark, m_dark ? 0.16 : 0.12); }
QColor SettingsColor::green() const { return m_dark ? QColor::fromRgbF(0.239f, 0.863f, 0.58f) : QColor::fromRgbF(0.082f, 0.612f, 0.388f); }
QColor SettingsColor::amber() const { return m_dark ? QColor::fromRgbF(0.878f, 0.651f, 0.227f) : QColor::fromRgbF(0.812f, 0.518f, 0.063f); }
QColor SettingsColor::red() const { return m_dark ? QColor::fromRgbF(1.0f, 0.42f, 0.384f) : QColor::fromRgbF(0.851f, 0.275f, 0.247f); }
QColor SettingsColor::accent() const { return appPalette().color(QPalette::Highlight); }
QColor SettingsColor::neutral() const { return appPalette().color(QPalette::PlaceholderText); }

QColor SettingsColor::text() const { return appPalette().color(QPalette::WindowText); }

QColor SettingsColor::secondary() const
{
    QColor color = text();
    // Replaces the palette colour's own alpha instead of scaling it.
    color.setAlphaF(0.62f);
    return color;
}

QColor SettingsColor::tertiary() const
{
    QColor color = text();
    color.setAlphaF(0.42f);
    return color;
}

QColor SettingsColor::window() const { return appPalette().color(QPalette::Window); }

QColor SettingsColor::tone(Tone tone) const
{
    switch (tone) {
    case Tone::Green:
        return green();
    case Tone::Amber:
        return amber();
    case Tone::Red:
        return red();
    case Tone::Accent:
        return accent();
    case Tone::Neutral:
        break;
    }
    // Neutral lands here, as would a number outside the enum.
    return neutral();
}

bool SettingsColor::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object also sees events meant for other objects, hence the check
    // on `watched`. The event is passed on, not consumed.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void SettingsColor::update()
{
    // The flag is refreshed before the signal, since bindings read the getters as soon as it is
    // emitted.
    m_dark = isDark(appPalette());
    emit changed();
}
