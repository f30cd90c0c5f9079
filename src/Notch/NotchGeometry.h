#pragma once

#include "Notch/NotchShape.h"

#include <QObject>
#include <QSizeF>
#include <QString>

#include <algorithm>

// The notch's measures, in points: the one place the window controller, the model, the views and
// the renders read them from (the views through the QML singleton NotchGeometry). The open panel
// grows with the user's scale; the closed notch, its live activity and the banner don't.
class NotchGeometry final : public QObject {
    Q_OBJECT
    Q_PROPERTY(double openWidth READ openWidth CONSTANT)
    Q_PROPERTY(double openHeight READ openHeight CONSTANT)
    Q_PROPERTY(double openInset READ openInset CONSTANT)
    Q_PROPERTY(double openTopRadius READ openTopRadius CONSTANT)
    Q_PROPERTY(double openBottomRadius READ openBottomRadius CONSTANT)
    Q_PROPERTY(double closedTopRadius READ closedTopRadius CONSTANT)
    Q_PROPERTY(double closedBottomRadius READ closedBottomRadius CONSTANT)
    Q_PROPERTY(double liveBottomRadius READ liveBottomRadius CONSTANT)
    Q_PROPERTY(double bannerTopRadius READ bannerTopRadius CONSTANT)
    Q_PROPERTY(double bannerBottomRadius READ bannerBottomRadius CONSTANT)
    Q_PROPERTY(double bannerInset READ bannerInset CONSTANT)
    Q_PROPERTY(double ear READ ear CONSTANT)
    Q_PROPERTY(double liveSide READ liveSide CONSTANT)
    Q_PROPERTY(QSizeF windowMargin READ windowMargin CONSTANT)

public:
    using QObject::QObject;

    // The open panel at scale 1, and the part of its width the open notch's content leaves free
    // (half on each side).
    static constexpr double openWidth() { return 680; }
    static constexpr double openHeight() { return 300; }
    static constexpr double openInset() { return 24; }
    // The open panel's corners: the flare at the top edge, and the bottom corners at scale 1.
    static constexpr double openTopRadius() { return 12; }
    static constexpr double openBottomRadius() { return 28; }
    // The closed notch's corners, with and without a live activity beside it.
    static constexpr double closedTopRadius() { return 8; }
    static constexpr double closedBottomRadius() { return 10; }
    static constexpr double liveBottomRadius() { return 13; }
    // The alert banner under the closed notch: its corners, and the part of its width its
    // content leaves free.
    static constexpr double bannerTopRadius() { return 12; }
    static constexpr double bannerBottomRadius() { return 22; }
    static constexpr double bannerInset() { return 24; }
    // How far the closed surface reaches past the notch on each side, and the width of each wing
    // of a live activity.
    static constexpr double ear() { return 8; }
    static constexpr double liveSide() { return 104; }

    // The drawn notch where the display has none: its width, and its height (the top panel's,
    // within this range).
    static constexpr double pseudoNotchWidth = 180;
    static constexpr double minNotchHeight = 24;
    static constexpr double maxNotchHeight = 32;
    // The window around the open panel holds its shadow: this much wider and taller.
    static constexpr double windowMarginWidth = 80;
    static constexpr double windowMarginHeight = 50;
    static constexpr QSizeF windowMargin() { return {windowMarginWidth, windowMarginHeight}; }
    // The area over the closed notch that opens it: this much wider and taller than the notch.
    static constexpr double hoverMarginWidth = 40;
    static constexpr double hoverMarginHeight = 6;
    // The open panel keeps the pointer this far around it.
    static constexpr double openPointerMargin = 16;
    // The banner is this much wider than the notch, and at least the minimum wide; and this much
    // taller.
    static constexpr double bannerExtraWidth = 280;
    static constexpr double bannerMinWidth = 480;
    static constexpr double bannerExtraHeight = 58;

    // The open panel, and the window that holds it, at `scale`.
    Q_INVOKABLE static QSizeF openSize(double scale) { return {openWidth() * scale, openHeight() * scale}; }
    Q_INVOKABLE static QSizeF windowSize(double scale)
    {
        return openSize(scale) + QSizeF(windowMarginWidth, windowMarginHeight);
    }
    Q_INVOKABLE static double openBottomRadiusAt(double scale) { return openBottomRadius() * scale; }
    // The closed surface around a notch of size `notch`, with the wings of a live activity or
    // without; and the banner under it.
    Q_INVOKABLE static QSizeF closedSize(const QSizeF& notch, bool live)
    {
        return {notch.width() + 2 * ear() + (live ? 2 * liveSide() : 0), notch.height()};
    }
    Q_INVOKABLE static QSizeF bannerSize(const QSizeF& notch)
    {
        return {std::max(notch.width() + bannerExtraWidth, bannerMinWidth), notch.height() + bannerExtraHeight};
    }
    static QSizeF hoverSize(const QSizeF& notch) { return notch + QSizeF(hoverMarginWidth, hoverMarginHeight); }

    // The outlines of the open panel and of the closed notch.
    static NotchShape openShape(double scale) { return {openTopRadius(), openBottomRadiusAt(scale)}; }
    static NotchShape closedShape(bool live)
    {
        return {closedTopRadius(), live ? liveBottomRadius() : closedBottomRadius()};
    }

    // The notch outline as SVG path data, for the views' NotchShape.
    Q_INVOKABLE QString outline(double width, double height, double topRadius, double bottomRadius) const;
};
