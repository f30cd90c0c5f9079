#pragma once

#include "Platform/Screen/RegionCapture.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the quick tools need from the desktop: the clipboard, the screen (a colour under the
// pointer, an interactively chosen region) and the QR codec (text recognition is FileOps'). The real one lives with the UI
// module (DesktopQuickTools); tests fake it. Every callback arrives on the main thread, at most
// once, and never after `context` is gone.
class QuickToolsServices {
public:
    virtual ~QuickToolsServices() = default;

    // The clipboard's plain text, or nothing when it holds none.
    virtual std::optional<QString> clipboardText() const = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual void setClipboardImage(const QImage& image) = 0;
    // Shows the file in the file manager.
    virtual void reveal(const QString& path) = 0;

    // The colour the user picks on screen, or nothing when cancelled; with why when nothing on
    // this desktop can pick.
    virtual void pickColor(QObject* context, std::function<void(std::optional<QColor>, std::optional<RegionCapture::Unavailable>)> done) = 0;
    // An interactive region capture written as a PNG to `path`; `done` when the user finished or
    // cancelled (the file then may not exist), or with why nothing on this desktop can capture.
    virtual void captureRegion(const QString& path, QObject* context, RegionCapture::Done done) = 0;

    // The text's UTF-8 bytes as a QR code (level M, 12-pixel modules, one module of margin), or a
    // null image. Callable from any thread.
    virtual QImage makeQr(const QString& text) const = 0;
    // The text of the first QR code in the image that has one. Callable from any thread.
    virtual std::optional<QString> readQr(const QImage& image) const = 0;
};

// The notch steps the tools take around a capture; the command line has no notch and sets none.
class QuickToolsNotch {
public:
    virtual ~QuickToolsNotch() = default;
    virtual void collapse() = 0;
    // Opens the notch as the hot key would, on the Quick Tools tab.
    virtual void showTools() = 0;
    virtual void flash(const QString& icon, const QString& text, const QString& detail, double seconds) = 0;
};
