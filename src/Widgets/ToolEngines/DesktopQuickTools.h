#pragma once

#include "Platform/ClipboardService.h"
#include "Widgets/QuickToolsServices.h"

// The quick tools on this desktop: the system clipboard, the colour sampler, the region capture
// and the QR codec.
class DesktopQuickTools final : public QuickToolsServices {
public:
    explicit DesktopQuickTools(ClipboardService& clipboard = ClipboardService::shared())
        : m_clipboard(clipboard)
    {
    }

    std::optional<QString> clipboardText() const override;
    void setClipboardText(const QString& text) override;
    void setClipboardImage(const QImage& image) override;
    void reveal(const QString& path) override;
    void pickColor(QObject* context, std::function<void(std::optional<QColor>, std::optional<RegionCapture::Unavailable>)> done) override;
    void captureRegion(const QString& path, QObject* context, RegionCapture::Done done) override;
    QImage makeQr(const QString& text) const override;
    std::optional<QString> readQr(const QImage& image) const override;

private:
    ClipboardService& m_clipboard;
};
