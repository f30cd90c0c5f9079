/*
 * Carries out the quick tools by passing each request to the platform class or codec behind it.
 * Only copying text involves a choice, between ClipboardService and Qt's clipboard; images go
 * straight to Qt's. Colour picking and region capture take a callback for their result, while the
 * QR calls return theirs directly.
 */
#include "Widgets/ToolEngines/DesktopQuickTools.h"

#include "Platform/Screen/ColorSampler.h"
#include "Platform/Files/FileManager.h"
#include "Platform/Screen/RegionCapture.h"
#include "Widgets/ToolEngines/QrCodes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

std::optional<QString> DesktopQuickTools::clipboardText() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Nothing means that the clipboard holds no text, which differs from holding an empty text.
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void DesktopQuickTools::setClipboardText(const QString& text)
{
    // On Wayland, Qt's clipboard takes a copy only while one of our windows has focus.
    if (m_clipboard.handsOverCopies())
        m_clipboard.setText(text, false);
    else
        QGuiApplication::clipboard()->setText(text);
}

void DesktopQuickTools::setClipboardImage(const QImage& image) { QGuiApplication::clipboard()->setImage(image); }

void DesktopQuickTools::reveal(const QString& path) { FileManager::reveal(path); }

void DesktopQuickTools::pickColor(QObject* context, std::function<void(std::optional<QColor>, std::optional<RegionCapture::Unavailable>)> done)
{
    ColorSampler::pick(context, std::move(done));
}

void DesktopQuickTools::captureRegion(const QString& path, QObject* context, RegionCapture::Done done)
{
    RegionCapture::capture(path, context, std::move(done));
}

QImage DesktopQuickTools::makeQr(const QString& text) const { return QrCodes::make(text); }

// Nothing comes back both for a null image and for one without a readable QR code.
std::optional<QString> DesktopQuickTools::readQr(const QImage& image) const { return QrCodes::read(image); }
