/*
 * Runs a widget's script once and saves a picture of its card. The preview command finds the
 * widget folder, checks the manifest, runs the script, feeds the parsed output into a
 * CustomWidget, and passes that to renderPreview before encoding and writing the PNG. Usage errors
 * answer 2; a bad manifest, a failed render or a failed write answers 1.
 */
#include "CLI/Ui/WidgetPreview.h"

#include "CLI/WidgetCommands.h"
#include "CLI/WidgetValidator.h"
#include "Custom/CustomWidget.h"
#include "Custom/OutputParser.h"
#include "Support/Defaults.h"
#include "Views/Widgets/WidgetTabSupport.h"
#include "Notch/NotchGeometry.h"
#include "Support/AtomicFile.h"
#include "Views/OffscreenRenderer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include <cerrno>

namespace BraskCLI {

namespace {

// The open panel with the card's margin of 16 on each side, read when drawn.
int previewWidth() { return int(NotchGeometry::openWidth()) + 2 * 16; }
constexpr qreal kPreviewScale = 2;

} // namespace

// Sets the error text only when it returns nothing, so the pointer must be valid. The returned
// height is in points, while the image is larger by the scale.
std::optional<PreviewImage> renderPreview(CustomWidget& widget, qreal scale, QString* error)
{
    // Read from the widget's live state, so setLive has to come before this call.
    const int height = widget.live() ? 343 : 297;
    // Instances of its own: the preview never reaches a running application.
    WidgetTabSupport tabs;
    NotchGeometry geometry;
    OffscreenRenderer::Options options;
    options.properties = {{QStringLiteral("widget"), QVariant::fromValue<QObject*>(&widget)}};
    options.singletons = {&tabs, &geometry};
    options.scale = scale;
    auto image = OffscreenRenderer::render(OffscreenRenderer::view(QStringLiteral("Custom/WidgetPreviewCard")),
                                           QSize(previewWidth(), height), options);
    if (!image) {
        *error = image.error().message;
        return std::nullopt;
    }
    return PreviewImage{*image, height};
}

int preview(const Args& args)
{
    const auto dir = resolve(args);
    if (!dir)
        return 2;
    // When both options are given, png wins over out. The path is checked before the script runs,
    // so a usage error runs nothing.
    const auto path = args.option(QStringLiteral("png")) ? args.option(QStringLiteral("png")) : args.option(QStringLiteral("out"));
    if (!path) {
        BraskCLI::fail(QStringLiteral("Usage: brask preview <name> --png /tmp/widget.png"));
        return 2;
    }
    const auto check = Validator::manifest(*dir);
    if (!check.manifest) {
        for (const Issue& issue : check.issues)
            BraskCLI::fail(issue.at + QStringLiteral(": ") + issue.problem);
        return 1;
    }
    const WidgetManifest& manifest = *check.manifest;
    CustomWidget widget(Defaults::shared(), QFileInfo(*dir).fileName(), *dir, manifest, QDateTime::currentDateTimeUtc());

    // A manifest without a timeout gets 10.
    const auto timed = timedRun(*dir, manifest, manifest.timeout.value_or(10));
    if (timed.result.ok) {
        const auto [content, live] = OutputParser::parse(timed.result.text);
        widget.setContent(content);
        widget.setLive(live);
        widget.setActions(OutputParser::rootActions(timed.result.text));
    } else {
        // A failed script is still drawn, as an error card, and the command answers 0 with a note
        // at the end.
        widget.setContent(WidgetContent::makeError(timed.result.text));
    }
    widget.setLastRun(QDateTime::currentDateTimeUtc());

    const QString file = expandTilde(*path);
    QString error;
    const auto rendered = renderPreview(widget, kPreviewScale, &error);
    if (!rendered) {
        // The renderer's sentence names what went wrong ("Rendering failed: …").
        BraskCLI::fail(error.isEmpty() ? QStringLiteral("Rendering failed.") : error);
        return 1;
    }
    // Encoding into memory first means an encoding failure never touches the target file.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !QImageWriter(&buffer, "png").write(rendered->image)) {
        BraskCLI::fail(QStringLiteral("Rendering failed."));
        return 1;
    }
    // A failed write (a full disk) leaves the file that was there as it was.
    if (!AtomicFile::replace(file, png, AtomicFile::userFileMode())) {
        BraskCLI::fail(QStringLiteral("Couldn't write %1: %2.").arg(file, AtomicFile::reason(errno)));
        return 1;
    }
    // The size is printed in points; the PNG has twice as many pixels each way.
    print(QStringLiteral("Wrote %1 (%2×%3 pt). Open it and check it reads well.").arg(file).arg(previewWidth()).arg(rendered->heightPoints));
    if (!timed.result.ok)
        print(QStringLiteral("Note: the script failed (%1); the preview shows the error state.").arg(timed.result.text));
    return 0;
}

} // namespace BraskCLI
