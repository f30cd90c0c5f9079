#pragma once

#include "CLI/BraskCLI.h"

#include <QImage>
#include <QString>

#include <optional>

class CustomWidget;

// `brask preview`: the widget as the open notch draws it, written as a PNG. Runs inside the UI
// module (it renders), on the off-screen platform.
namespace BraskCLI {

int preview(const Args& args); // preview <name> --png FILE (or --out FILE)

// The preview card of a widget that has its content: 712 points wide, 343 high with a live
// activity and 297 without, drawn at `scale` pixels per point.
struct PreviewImage {
    QImage image;
    int heightPoints = 0;
};
std::optional<PreviewImage> renderPreview(CustomWidget& widget, qreal scale, QString* error);

} // namespace BraskCLI
