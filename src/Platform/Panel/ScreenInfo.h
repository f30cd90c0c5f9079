#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

// What the notch needs to know about one attached screen. Coordinates are global, in device
// independent pixels, with the origin at the top left (y grows downwards).
struct ScreenFacts {
    QString name; // output name, e.g. "eDP-1", "HDMI-1"
    QRect geometry; // the whole screen
    QRect available; // minus panels and docks (the work area)
    bool builtIn = false; // the laptop's own panel
    bool primary = false;
    bool operator==(const ScreenFacts&) const = default;

    // Height of the top panel of the desktop (0 when it hides itself or there is none).
    int topPanelHeight() const { return std::max(0, available.top() - geometry.top()); }
};

// The attached screens, behind one interface so tests can describe any arrangement.
class ScreenInfo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QList<ScreenFacts> screens() const = 0;

signals:
    void screensChanged();
};

// The screens as Qt sees them. Linux displays have no camera notch; the built-in display is the
// laptop panel output (eDP, LVDS, DSI) when there is one.
class QtScreenInfo final : public ScreenInfo {
    Q_OBJECT
public:
    explicit QtScreenInfo(QObject* parent = nullptr);
    QList<ScreenFacts> screens() const override;

    static bool isBuiltInOutput(const QString& name);

private:
    void watch();
};
