/*
 * Holds the fixed tables of tools, presets, gradients and colours, and turns enum values into
 * strings and back. Going to a string indexes a table by the enumerator's number, so the tables
 * for tools, placements and weights must keep the order of their enums. Coming back searches the
 * same table for an exact match and gives nullopt for an unknown string. The larger lists are
 * built on first use and handed out by reference, so those references stay valid while the program
 * runs.
 */
#include "Editor/ShotTypes.h"

#include <array>

namespace Shot {

namespace {

QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

// The match is case-sensitive: "Top" finds its placement, "top" finds nothing.
template <typename E, size_t N>
std::optional<E> lookup(const std::array<std::pair<E, const char*>, N>& table, const QString& raw)
{
    for (const auto& [value, name] : table)
        if (raw == QLatin1String(name))
            return value;
    return std::nullopt;
}

// Entry order must follow the Placement enum, because raw() indexes with the enumerator. These
// spellings are also what the saved style holds: after a change to one, loadStyle no longer
// recognises the old word and keeps the placement it has.
constexpr std::array<std::pair<Placement, const char*>, 3> placements{{{Placement::center, "Centre"}, {Placement::top, "Top"}, {Placement::bleed, "Bleed"}}};
constexpr std::array<std::pair<Weight, const char*>, 4> weights{{{Weight::regular, "Regular"}, {Weight::semibold, "Semibold"}, {Weight::bold, "Bold"}, {Weight::heavy, "Heavy"}}};

} // namespace

const QList<ToolInfo>& tools()
{
    // One row for each enumerator, in the order of the Tool enum: raw(Tool::pen) reads row 5,
    // counted from 0. A tool added to the enum needs its row at the same position, or the tools
    // after it get the wrong names.
    static const QList<ToolInfo> table{
        {Tool::select, "select", "Select", "cursorarrow", 'v'},
        {Tool::arrow, "arrow", "Arrow", "arrow.up.right", 'a'},
        {Tool::line, "line", "Line", "line.diagonal", 'l'},
        {Tool::rect, "rect", "Rectangle", "rectangle", 'r'},
        {Tool::ellipse, "ellipse", "Ellipse", "circle", 'o'},
        {Tool::pen, "pen", "Pen", "scribble", 'p'},
        {Tool::highlighter, "highlighter", "Highlighter", "highlighter", 'h'},
        {Tool::text, "text", "Text", "textformat", 't'},
        {Tool::step, "step", "Numbered step", "1.circle", 'n'},
        {Tool::blur, "blur", "Blur", "drop.halffull", 'b'},
        {Tool::pixelate, "pixelate", "Pixelate", "checkerboard.rectangle", 'x'},
        {Tool::spotlight, "spotlight", "Spotlight", "flashlight.on.fill", 's'},
        {Tool::crop, "crop", "Crop", "crop", 'c'},
    };
    return table;
}

QString raw(Tool tool) { return QString::fromLatin1(tools()[qsizetype(tool)].raw); }

std::optional<Tool> toolFromRaw(const QString& raw)
{
    for (const ToolInfo& info : tools())
        if (raw == QLatin1String(info.raw))
            return info.tool;
    return std::nullopt;
}

// Differs from the file extension, which the export code derives separately as "png" or "jpg".
QString raw(Format format) { return format == Format::jpeg ? QStringLiteral("JPEG") : QStringLiteral("PNG"); }
QString raw(Placement placement) { return QString::fromLatin1(placements[size_t(placement)].second); }
std::optional<Placement> placementFromRaw(const QString& raw) { return lookup(placements, raw); }
QString raw(Weight weight) { return QString::fromLatin1(weights[size_t(weight)].second); }
std::optional<Weight> weightFromRaw(const QString& raw) { return lookup(weights, raw); }

// Only the value that the kind uses is compared, so a colour left over in a gradient background
// makes no difference. Gradient numbers are compared as stored: 2 and 12 are unequal although both
// show the same colours.
bool Background::operator==(const Background& o) const
{
    if (kind != o.kind)
        return false;
    switch (kind) {
    case Kind::gradient:
        return gradient == o.gradient;
    case Kind::solid:
        return color == o.color;
    case Kind::image:
        return image == o.image;
    // The blurred and none kinds carry no value of their own, so equal kinds are enough.
    default:
        return true;
    }
}

const QList<Preset>& presets()
{
    // The "auto" and "custom" rows have no fixed size, so a caller must check the optional before
    // reading it.
    static const QList<Preset> table{
        {QStringLiteral("auto"), QStringLiteral("Fit"), std::nullopt},
        {QStringLiteral("x"), QStringLiteral("X / Twitter"), QSizeF(1600, 900)},
        {QStringLiteral("square"), QStringLiteral("Square"), QSizeF(1080, 1080)},
        {QStringLiteral("portrait"), QStringLiteral("Instagram 4:5"), QSizeF(1080, 1350)},
        {QStringLiteral("story"), QStringLiteral("Story 9:16"), QSizeF(1080, 1920)},
        {QStringLiteral("linkedin"), QStringLiteral("LinkedIn"), QSizeF(1200, 627)},
        {QStringLiteral("producthunt"), QStringLiteral("Product Hunt"), QSizeF(1270, 760)},
        {QStringLiteral("og"), QStringLiteral("Open Graph"), QSizeF(1200, 630)},
        {QStringLiteral("custom"), QStringLiteral("Custom"), std::nullopt},
    };
    return table;
}

const QList<QList<QColor>>& gradients()
{
    // Positions matter: a saved style keeps only a gradient's number, so reordering rows changes
    // the look it brings back, and a new row changes where numbers wrap. Rows also differ in
    // length, one having three colours.
    static const QList<QList<QColor>> table{
        {rgb(0.98, 0.45, 0.40), rgb(0.61, 0.33, 0.96)},
        {rgb(0.25, 0.53, 1.00), rgb(0.36, 0.89, 0.85)},
        {rgb(1.00, 0.74, 0.29), rgb(1.00, 0.39, 0.51)},
        {rgb(0.07, 0.09, 0.20), rgb(0.27, 0.18, 0.53)},
        {rgb(0.40, 0.85, 0.55), rgb(0.13, 0.55, 0.75)},
        {rgb(0.95, 0.93, 0.90), rgb(0.80, 0.84, 0.93)},
        {rgb(0.99, 0.55, 0.80), rgb(1.00, 0.83, 0.55)},
        {rgb(0.11, 0.11, 0.12), rgb(0.24, 0.24, 0.27)},
        {rgb(0.55, 0.36, 0.96), rgb(0.93, 0.30, 0.60), rgb(1.00, 0.62, 0.30)},
        {rgb(0.02, 0.66, 0.62), rgb(0.12, 0.30, 0.66)},
    };
    return table;
}

const QList<QColor>& gradient(int n)
{
    const auto& table = gradients();
    // The remainder of a negative number is negative in C++ (-3 % 10 is -3), which would index
    // before the list, hence the separate case. With ten rows, 13 picks row 3 and 10 picks row 0.
    return table[n < 0 ? 0 : n % table.size()];
}

const QList<QColor>& palette()
{
    static const QList<QColor> table{
        rgb(1.0, 0.27, 0.27),
        rgb(1.0, 0.58, 0.0),
        rgb(1.0, 0.8, 0.0),
        rgb(0.2, 0.8, 0.4),
        rgb(0.2, 0.55, 1.0),
        rgb(0.69, 0.32, 0.87),
        rgb(1.0, 0.18, 0.33),
        Qt::white,
        Qt::black,
    };
    return table;
}

} // namespace Shot
