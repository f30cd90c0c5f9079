/*
 * Packs the document's canvas look into one JSON object and reads it back. Saving writes every
 * style field together, with the background reduced to a short tagged string. Loading treats each
 * entry on its own: one that is missing or malformed leaves its member as it was, and the ranged
 * numbers are clamped to the document's limits. Both directions must agree on the key names and on
 * the background's text form.
 */
#include "Editor/ShotDocument.h"

#include "Support/Defaults.h"
#include "Support/Settings/ScreenshotSettings.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// The canvas style outlives the process under one settings key, so every picture opens with the
// look the user last chose. Numbers are written and read in the C locale whatever the user's.

namespace {

// The tag before the colon names the kind and the rest is its value: gradient 3 becomes
// "gradient:3", an opaque orange of 1, 0.5, 0 becomes "solid:1.000,0.500,0.000". Alpha isn't
// written, so a solid colour comes back opaque.
QString encodeStyle(const Shot::Background& bg)
{
    using Kind = Shot::Background::Kind;
    switch (bg.kind) {
    case Kind::gradient:
        return QStringLiteral("gradient:%1").arg(bg.gradient);
    case Kind::solid: {
        const QColor c = bg.color.toRgb();
        if (!c.isValid())
            return QStringLiteral("solid:0,0,0");
        return QString::asprintf("solid:%.3f,%.3f,%.3f", c.redF(), c.greenF(), c.blueF());
    }
    case Kind::image:
        // A picture background therefore comes back as the first gradient in the next document
        // that loads the style.
        return QStringLiteral("gradient:0"); // the picture itself is never saved
    case Kind::blurred:
        return QStringLiteral("blurred");
    case Kind::none:
        return QStringLiteral("none");
    }
    return QStringLiteral("gradient:0");
}

std::optional<Shot::Background> decode(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.startsWith(QLatin1String("gradient:"))) {
        // The pattern and toInt each refuse what the other lets by: toInt tolerates spaces around
        // the digits, while "99999999999" fits the pattern but overflows an int.
        static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
        const QString rest = text.mid(9);
        bool ok = false;
        const int n = rest.toInt(&ok);
        if (integer.match(rest).hasMatch() && ok)
            return Shot::Background::makeGradient(n);
        return std::nullopt;
    }
    if (text.startsWith(QLatin1String("solid:"))) {
        QList<double> numbers;
        // Empty and unreadable pieces are dropped before the count is checked: "1,,0.5,0" still
        // yields three numbers, "1,x,0" only two and is refused.
        for (const QString& piece : text.mid(6).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const double v = piece.toDouble(&ok); // the C locale, always
            if (ok && std::isfinite(v))
                numbers << v;
        }
        if (numbers.size() != 3)
            return std::nullopt;
        return Shot::Background::makeSolid(QColor::fromRgbF(float(numbers[0]), float(numbers[1]), float(numbers[2]), 1));
    }
    if (text == QLatin1String("blurred"))
        return Shot::Background::makeBlurred();
    if (text == QLatin1String("none"))
        return Shot::Background::makeNone();
    return std::nullopt;
}

// A number that isn't finite counts as absent.
std::optional<double> number(const QJsonObject& style, const char* key)
{
    // A missing key gives an undefined value, which isn't a double, so it ends up here too. A
    // number stored as a string isn't converted.
    const QJsonValue v = style.value(QLatin1String(key));
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return std::nullopt;
    return v.toDouble();
}

} // namespace

void ShotDocument::saveStyle()
{
    // Detached copies made for background exports have this option off, so they never touch the
    // settings.
    if (!m_options.recordAndSave)
        return;
    QJsonObject style;
    style.insert(QStringLiteral("preset"), m_preset);
    style.insert(QStringLiteral("padding"), m_padding);
    style.insert(QStringLiteral("radius"), m_radius);
    style.insert(QStringLiteral("shadow"), m_shadow);
    style.insert(QStringLiteral("windowFrame"), m_windowFrame);
    style.insert(QStringLiteral("scale"), m_scale);
    style.insert(QStringLiteral("tilt"), m_tilt);
    style.insert(QStringLiteral("placement"), Shot::raw(m_placement));
    style.insert(QStringLiteral("customW"), m_customSize.width());
    style.insert(QStringLiteral("customH"), m_customSize.height());
    style.insert(QStringLiteral("bg"), encodeStyle(m_background));
    m_defaults.set(Settings::shotStyle, style);
}

void ShotDocument::loadStyle()
{
    if (!m_defaults.isSet(Settings::shotStyle))
        return;
    const QJsonObject style = m_defaults.get(Settings::shotStyle);
    if (const QJsonValue v = style.value(QStringLiteral("preset")); v.isString())
        m_preset = v.toString();
    if (auto v = number(style, "padding"))
        m_padding = std::clamp(*v, minPadding, maxPadding);
    if (auto v = number(style, "radius"))
        m_radius = std::clamp(*v, minRadius, maxRadius);
    if (auto v = number(style, "shadow"))
        m_shadow = std::clamp(*v, minShadow, maxShadow);
    if (const QJsonValue v = style.value(QStringLiteral("windowFrame")); v.isBool())
        m_windowFrame = v.toBool();
    if (auto v = number(style, "scale"))
        m_scale = std::clamp(*v, minScale, maxScale);
    if (auto v = number(style, "tilt"))
        m_tilt = std::clamp(*v, minTilt, maxTilt);
    if (auto p = Shot::placementFromRaw(style.value(QStringLiteral("placement")).toString()))
        m_placement = *p;
    // The custom size is taken whole or not at all, since a width without its height means
    // nothing. Besides the limit on each side, the product is held to the canvas' pixel limit,
    // because two sides can each be allowed and still be too much together.
    const auto w = number(style, "customW"), h = number(style, "customH");
    if (w && h && *w >= 1 && *h >= 1 && *w <= maxRenderSide && *h <= maxRenderSide && *w * *h <= maxCanvasPixels)
        m_customSize = QSizeF(*w, *h);
    if (auto bg = decode(style.value(QStringLiteral("bg"))))
        m_background = *bg;
}
