#pragma once
// The quick tools' screen for the launched-app checks: the colour picked and the region chosen
// are what the test holds; the clipboard, the reveal and the QR codes are the desktop's own.

#include "Widgets/ToolEngines/DesktopQuickTools.h"

#include <QColor>
#include <QImage>
#include <QTimer>

class FakeQuickScreen final : public QuickToolsServices {
public:
    DesktopQuickTools desktop;
    QColor color = Qt::red;
    QImage region;

    std::optional<QString> clipboardText() const override { return desktop.clipboardText(); }
    void setClipboardText(const QString& text) override { desktop.setClipboardText(text); }
    void setClipboardImage(const QImage& image) override { desktop.setClipboardImage(image); }
    void reveal(const QString& path) override { desktop.reveal(path); }
    void pickColor(QObject* context, std::function<void(std::optional<QColor>, std::optional<RegionCapture::Unavailable>)> done) override
    {
        QTimer::singleShot(0, context, [this, done] { done(color, std::nullopt); });
    }
    void captureRegion(const QString& path, QObject* context, RegionCapture::Done done) override
    {
        region.save(path, "PNG");
        QTimer::singleShot(0, context, [done] { done(std::nullopt); });
    }
    QImage makeQr(const QString& text) const override { return desktop.makeQr(text); }
    std::optional<QString> readQr(const QImage& image) const override { return desktop.readQr(image); }
};
