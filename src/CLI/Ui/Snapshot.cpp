/*
 * Renders a view and saves it as a PNG, overriding whatever scale and background the caller put in
 * the options; their other fields, such as properties and singletons, reach the renderer as given.
 */
#include "CLI/Ui/Snapshot.h"

#include "CLI/BraskCLI.h"

namespace BraskCLI {

bool snapshot(const QUrl& view, QSize size, OffscreenRenderer::Options options, const QString& path, bool quiet)
{
    options.scale = 2;
    options.background = Qt::black;
    const auto image = OffscreenRenderer::render(view, size, options);
    if (!image) {
        BraskCLI::fail(image.error().message);
        return false;
    }
    if (const auto written = OffscreenRenderer::writePng(*image, path); !written) {
        BraskCLI::fail(written.error().message);
        return false;
    }
    if (!quiet)
        print(QStringLiteral("Wrote ") + path);
    return true;
}

} // namespace BraskCLI
